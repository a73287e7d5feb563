#pragma once

// One folder seen as on a file system that folds letter case and keeps the
// spelling a name was last given: "abc.xml" and "ABC.xml" are one file. Each
// file lies in the real folder under its case-folded name; the spelling is
// kept beside it. Only what goes through the file operations folds: a file
// written past them shows as a stray real name. Paths outside the folder
// pass through. Installed for the lifetime of the object; process-wide, so
// serial tests only.

#include "core/fileguard.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QStringList>

class CCaseFoldingFileOps : public CFileOps
{
public:
    explicit CCaseFoldingFileOps(const QString &folder) : m_folder(QDir(folder).absolutePath())
    {
        CFileOps::Install(this);
    }
    ~CCaseFoldingFileOps() override { CFileOps::Install(nullptr); }
    CCaseFoldingFileOps(const CCaseFoldingFileOps &) = delete;
    CCaseFoldingFileOps &operator=(const CCaseFoldingFileOps &) = delete;

    // Where the file of path lies on the real disk.
    QString Real(const QString &path) const
    {
        const QFileInfo info(path);
        if (info.absolutePath() != m_folder)
            return path;
        return m_folder + QLatin1Char('/') + info.fileName().toCaseFolded();
    }

    bool Read(const QString &path, QByteArray *content) override
    {
        return CFileOps::Read(Real(path), content);
    }

    ECreate Create(const QString &path, const QByteArray &content, QString *error) override
    {
        const ECreate result = CFileOps::Create(Real(path), content, error);
        if (result != ECreate::NameTaken)
            Spell(path);
        return result;
    }

    bool Rename(const QString &from, const QString &to, QString *error) override
    {
        // Renaming a file to another spelling of its own name is a rename
        // onto itself on the real disk: only the spelling changes.
        if (!CFileOps::Rename(Real(from), Real(to), error))
            return false;
        m_spelling.remove(Real(from));
        Spell(to);
        return true;
    }

    bool Remove(const QString &path, QString *error) override
    {
        if (!CFileOps::Remove(Real(path), error))
            return false;
        m_spelling.remove(Real(path));
        return true;
    }

    bool Exists(const QString &path) override { return CFileOps::Exists(Real(path)); }

    bool SameFile(const QString &a, const QString &b) override
    {
        return CFileOps::SameFile(Real(a), Real(b));
    }

    QByteArray Identity(const QString &path) override { return CFileOps::Identity(Real(path)); }

    // The folder's names as the folding file system shows them.
    QStringList Files(const QString &dir) override
    {
        QStringList names = CFileOps::Files(dir);
        if (QDir(dir).absolutePath() != m_folder)
            return names;
        for (QString &name : names) {
            const QString real = m_folder + QLatin1Char('/') + name;
            name = QFileInfo(m_spelling.value(real, real)).fileName();
        }
        return names;
    }

private:
    void Spell(const QString &path)
    {
        if (QFileInfo(path).absolutePath() == m_folder)
            m_spelling.insert(Real(path), m_folder + QLatin1Char('/') + QFileInfo(path).fileName());
    }

    QString m_folder;
    QMap<QString, QString> m_spelling; // real path -> the path as last spelt
};
