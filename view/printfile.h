#pragma once

#include <QString>

class QPaintDevice;
class QPrinter;

// A printout into a file, put in place whole or not at all. The PDF engine
// empties its file when painting begins and does not tell a failed write,
// so a full disk would leave a broken file where the earlier one was. For
// a printer with an output file, Start points it at a new temporary beside
// that file ("<file>.XXXXXX"); Finish checks that the printout in it is
// whole, forces it to disk and renames it over the file. On any failure the
// temporary is removed and the earlier file stays as it was. The printer
// prints into its own file name again after Finish or Cancel.
//
// A printer without an output file (a real printer), a print preview and
// other paint devices are left as they are.
class CPrintFile
{
public:
    explicit CPrintFile(QPaintDevice *device);
    ~CPrintFile();
    CPrintFile(const CPrintFile &) = delete;
    CPrintFile &operator=(const CPrintFile &) = delete;

    // Before the painter begins. False with the reason when no temporary
    // could be made; nothing is to be painted then.
    bool Start(QString *error);
    // After the painter ended; ended is what QPainter::end() answered.
    // False with the reason when the printout did not get into its file.
    bool Finish(bool ended, QString *error);
    // The printout is not wanted: its temporary is removed.
    void Cancel();

private:
    bool Fail(const QString &reason, QString *error);

    QPrinter *m_printer = nullptr;
    QString m_target;
    QString m_temp;
};
