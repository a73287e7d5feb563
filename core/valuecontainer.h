#pragma once

#include <QtGlobal>

// Per-pixel value array with cached extremes. The extremes are recomputed
// only after a value changed (dirty), and the recomputation goes through the
// virtual count and element access so a derived container may keep its
// values elsewhere. Used with T = unsigned int (raw detector values) and
// T = float (normalised values).
//
// Not destroyed through a base pointer: the owner holds the concrete type.
template<typename T>
class CValueContainer
{
public:
    explicit CValueContainer(int count = 0)
        : m_count(count)
    {}

    // The count is not checked; the owner keeps it within 1..capacity.
    virtual void SetCount(int n) { m_count = n; }
    virtual int Count() const { return m_count; }
    // Writable address of value i; i is not checked.
    virtual T *Data(int i) = 0;
    virtual const T *At(int i) const
    {
        Q_UNUSED(i);
        return nullptr;
    }
    virtual void Set(int i, T v)
    {
        Q_UNUSED(i);
        Q_UNUSED(v);
    }
    // Smallest and largest value; either pointer may be null.
    virtual void GetMinMax(T *min, T *max)
    {
        if (m_dirty)
            Recompute();
        if (min)
            *min = m_minimum;
        if (max)
            *max = m_maximum;
    }
    // Positions of the cached extremes (first of equal values); -1 until a
    // search found one.
    virtual void GetMinMaxIndex(int *indexMin, int *indexMax)
    {
        if (m_dirty)
            GetMinMax(nullptr, nullptr);
        if (indexMin)
            *indexMin = m_indexMin;
        if (indexMax)
            *indexMax = m_indexMax;
    }
    virtual void Fill(T v)
    {
        const int n = Count();
        for (int i = 0; i < n; ++i)
            Set(i, v);
        m_dirty = true;
    }

    bool IsDirty() const { return m_dirty; }
    // For owners that write through Data() and must have the extremes
    // recomputed on the next query.
    void SetDirty(bool dirty = true) { m_dirty = dirty; }

protected:
    ~CValueContainer() = default;
    CValueContainer(const CValueContainer &) = default;
    CValueContainer &operator=(const CValueContainer &) = default;

    // The search starts at 20000 and 0, so values above 20000 never become
    // the minimum and values at or below 0 never become the maximum; the
    // index of an extreme not found keeps its earlier value.
    void Recompute()
    {
        T minimum = T(20000);
        T maximum = T(0);
        const int n = Count();
        for (int i = 0; i < n; ++i) {
            const T *p = At(i);
            if (!p)
                continue;
            const T v = *p;
            if (minimum > v) {
                minimum = v;
                m_indexMin = i;
            }
            if (v > maximum) {
                maximum = v;
                m_indexMax = i;
            }
        }
        m_minimum = minimum;
        m_maximum = maximum;
        m_dirty = false;
    }

private:
    bool m_dirty = false;
    T m_minimum = T(0);
    T m_maximum = T(0);
    int m_indexMin = -1;
    int m_indexMax = -1;
    int m_count;
};

// Container with inline room for N values. The values are not initialised
// here; the owner fills them.
template<typename T, int N>
class CValueContainerT : public CValueContainer<T>
{
public:
    static constexpr int Capacity = N;

    explicit CValueContainerT(int count = N)
        : CValueContainer<T>(count)
    {}
    ~CValueContainerT() = default;
    CValueContainerT(const CValueContainerT &) = default;
    CValueContainerT &operator=(const CValueContainerT &) = default;

    T *Data(int i) override
    {
        Q_ASSERT(i >= 0 && i < N);
        return &m_values[i];
    }
    const T *At(int i) const override
    {
        Q_ASSERT(i >= 0 && i < N);
        return &m_values[i];
    }
    // Stores v; the extremes are marked for recomputation only when the
    // value really changes. NaN never compares equal, so it always marks.
    void Set(int i, T v) override
    {
        Q_ASSERT(i >= 0 && i < N);
        if (!(m_values[i] == v))
            this->SetDirty(true);
        m_values[i] = v;
    }

    // Direct access to the inline array for owners that write in bulk and
    // then call SetDirty().
    T *Values() { return m_values; }
    const T *Values() const { return m_values; }

private:
    T m_values[N] = {}; // zeroed so that a first Set never compares garbage
};
