#pragma once

// Registers pictures of a test's own under ":/<folder>/<name>" at run time,
// so painting tests can tell exactly which picture was drawn: a version-1
// resource image as rcc writes it (header, tree of 14-byte nodes with the
// files sorted by name hash, payloads, names).
#include <QByteArray>
#include <QPair>
#include <QResource>
#include <QString>
#include <QVector>
#include <algorithm>

namespace resourceimage {

inline void Put16(QByteArray &b, quint16 v)
{
    b.append(char(v >> 8)).append(char(v & 0xFF));
}

inline void Put32(QByteArray &b, quint32 v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        b.append(char((v >> shift) & 0xFF));
}

inline quint32 ResourceHash(const QString &name)
{
    quint32 h = 0;
    for (const QChar c : name) {
        h = (h << 4) + c.unicode();
        h ^= (h & 0xF0000000u) >> 23;
        h &= 0x0FFFFFFFu;
    }
    return h;
}

// Resource image, version 1: header, tree of 14-byte nodes (root, one
// folder, its files sorted by name hash), payloads, names.
inline QByteArray ResourceImage(const QString &folder, QVector<QPair<QString, QByteArray>> files)
{
    std::sort(files.begin(), files.end(), [](const auto &a, const auto &b) {
        return ResourceHash(a.first) < ResourceHash(b.first);
    });
    QByteArray tree, payloads, names;
    auto name = [&names](const QString &n) {
        const quint32 offset = quint32(names.size());
        Put16(names, quint16(n.size()));
        Put32(names, ResourceHash(n));
        for (const QChar c : n)
            Put16(names, c.unicode());
        return offset;
    };
    const quint16 directory = 2;
    Put32(tree, 0); // root
    Put16(tree, directory);
    Put32(tree, 1);
    Put32(tree, 1);
    Put32(tree, name(folder));
    Put16(tree, directory);
    Put32(tree, quint32(files.size()));
    Put32(tree, 2);
    for (const auto &file : files) {
        Put32(tree, name(file.first));
        Put16(tree, 0);
        Put16(tree, 0); // any country
        Put16(tree, 1); // C language
        Put32(tree, quint32(payloads.size()));
        Put32(payloads, quint32(file.second.size()));
        payloads.append(file.second);
    }
    QByteArray out("qres");
    const quint32 header = 20;
    Put32(out, 1);
    Put32(out, header);
    Put32(out, header + quint32(tree.size()));
    Put32(out, header + quint32(tree.size() + payloads.size()));
    return out + tree + payloads + names;
}

} // namespace resourceimage
