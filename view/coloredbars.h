#pragma once

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QString>
#include <qcustomplot.h>

// One bar of QCPColoredBars: the library's bar record plus a fill colour and
// a label. The plottable stores the label but neither draws nor reads it.
class QCPColoredBarsData
{
public:
    QCPColoredBarsData();
    QCPColoredBarsData(double key, double value, const QColor &color, const QString &label);

    inline double sortKey() const { return key; }
    inline static QCPColoredBarsData fromSortKey(double sortKey)
    {
        return QCPColoredBarsData(sortKey, 0, QColor(Qt::black), QString());
    }
    inline static bool sortKeyIsMainKey() { return true; }

    inline double mainKey() const { return key; }
    inline double mainValue() const { return value; }

    // The base value is not part of a record, as with the library's bars.
    inline QCPRange valueRange() const { return QCPRange(value, value); }

    double key;
    double value;
    QString label;
    QColor color;
};
Q_DECLARE_TYPEINFO(QCPColoredBarsData, Q_MOVABLE_TYPE);

typedef QCPDataContainer<QCPColoredBarsData> QCPColoredBarsDataContainer;

// The library's bar chart with a colour per bar and the value written on or
// above each bar. No bars-group support. The library's QCPBars keeps working
// beside it; the bar geometry helpers are QCPBars members, so they are
// written again here with the same behaviour.
class QCPColoredBars : public QCPAbstractPlottable1D<QCPColoredBarsData>
{
    Q_OBJECT
    Q_PROPERTY(double width READ width WRITE setWidth)
    Q_PROPERTY(WidthType widthType READ widthType WRITE setWidthType)
    Q_PROPERTY(double baseValue READ baseValue WRITE setBaseValue)
    Q_PROPERTY(double stackingGap READ stackingGap WRITE setStackingGap)
    Q_PROPERTY(QCPColoredBars *barBelow READ barBelow)
    Q_PROPERTY(QCPColoredBars *barAbove READ barAbove)
    Q_PROPERTY(QFont labelFont READ labelFont WRITE setLabelFont)

public:
    enum WidthType {
        wtAbsolute,      // pixels
        wtAxisRectRatio, // fraction of the axis rect along the key axis
        wtPlotCoords     // key-axis coordinates
    };
    Q_ENUM(WidthType)

    explicit QCPColoredBars(QCPAxis *keyAxis, QCPAxis *valueAxis);
    ~QCPColoredBars() override;

    double width() const { return mWidth; }
    WidthType widthType() const { return mWidthType; }
    double baseValue() const { return mBaseValue; }
    double stackingGap() const { return mStackingGap; }
    QCPColoredBars *barBelow() const { return mBarBelow.data(); }
    QCPColoredBars *barAbove() const { return mBarAbove.data(); }
    QFont labelFont() const { return mLabelFont; }
    QSharedPointer<QCPColoredBarsDataContainer> data() const { return mDataContainer; }

    // None of the setters replots.
    void setData(QSharedPointer<QCPColoredBarsDataContainer> data);
    void setData(const QVector<double> &keys, const QVector<double> &values,
                 const QVector<QColor> &colors, const QVector<QString> &labels,
                 bool alreadySorted = false);
    void setWidth(double width);
    void setWidthType(WidthType widthType);
    void setBaseValue(double baseValue);
    void setStackingGap(double pixels);
    void setLabelFont(const QFont &font);

    // The shorter of keys and values sets the bar count; a colour or label
    // missing for a bar leaves that field at its default.
    void addData(const QVector<double> &keys, const QVector<double> &values,
                 const QVector<QColor> &colors, const QVector<QString> &labels,
                 bool alreadySorted = false);
    void addData(double key, double value, const QColor &color, const QString &label);
    void moveBelow(QCPColoredBars *bars);
    void moveAbove(QCPColoredBars *bars);

    double selectTest(const QPointF &pos, bool onlySelectable,
                      QVariant *details = nullptr) const override;
    QCPRange getKeyRange(bool &foundRange,
                         QCP::SignDomain inSignDomain = QCP::sdBoth) const override;
    QCPRange getValueRange(bool &foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth,
                           const QCPRange &inKeyRange = QCPRange()) const override;
    QPointF dataPixelPosition(int index) const override;
    QCPDataSelection selectTestRect(const QRectF &rect, bool onlySelectable) const override;

protected:
    double mWidth;
    WidthType mWidthType;
    double mBaseValue;
    double mStackingGap;
    QPointer<QCPColoredBars> mBarBelow;
    QPointer<QCPColoredBars> mBarAbove;
    QFont mLabelFont;
    // Value-text font fit: the box width the font was last shrunk for, and
    // the point size found for it.
    int mFitWidth;
    int mFitPointSize;

    void draw(QCPPainter *painter) override;
    void drawLegendIcon(QCPPainter *painter, const QRectF &rect) const override;

    void getVisibleDataBounds(QCPColoredBarsDataContainer::const_iterator &begin,
                              QCPColoredBarsDataContainer::const_iterator &end) const;
    QRectF getBarRect(double key, double value) const;
    void getPixelWidth(double key, double &lower, double &upper) const;
    double getStackedBaseValue(double key, bool positive) const;
    static void connectBars(QCPColoredBars *lower, QCPColoredBars *upper);
};
