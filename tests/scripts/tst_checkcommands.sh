#!/usr/bin/env bash
# scripts/check-commands on files planted in a throw-away tree: every way to
# start a process in the program's sources fails it and is named, whatever
# the source's kind; the executing command runner, look-alikes (members,
# other classes' functions, comments, strings) and the tests' own helper
# programs pass. Then scripts/check-ui-seam on planted benchmark sources:
# each that can ask and ends at no box is named. $1: the source tree.
set -euo pipefail
src=${1:?source tree}
work=$(mktemp -d "${TMPDIR:-/tmp}/checkcommands.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
cases=0

# Two trees: one of files the check must refuse, each to be named, and one
# of files it must pass. Each case is a file of its own.
for tree in "$work/refused" "$work/passed"; do
    mkdir -p "$tree/scripts" "$tree/hardware"
    cp "$src/scripts/check-commands" "$src/scripts/lib.sh" "$tree/scripts/"
    printf 'int Quiet() { return 0; }\n' > "$tree/hardware/quiet.cpp"
    git -C "$tree" init -q
done
refused_files=()

# Plants $2 as the file $1 (a name of its own) in tree $3.
plant() {
    mkdir -p "$(dirname "$3/$1")"
    printf '%s\n' "$2" > "$3/$1"
}

# The check fails on the file and names its first line.
refused() {
    cases=$((cases + 1))
    plant "$1" "$2" "$work/refused"
    refused_files+=("$1")
}

passed() {
    cases=$((cases + 1))
    plant "$1" "$2" "$work/passed"
}

# Qt's process class in any form.
refused app/a1.cpp 'void F() { QProcess p; p.start(QStringLiteral("x")); }'
refused app/a2.cpp 'void F(QObject *o) { auto *p = new QProcess(o); p->start(c); }'
refused app/a3.cpp 'int F() { return QProcess::execute(QStringLiteral("x")); }'
refused app/a4.cpp 'bool F() { return QProcess::startDetached(QStringLiteral("x")); }'
refused app/a5.cpp 'std::unique_ptr<QProcess> m_process;'
refused app/a6.cpp '#include <QProcess>'
refused view/a7.cpp 'void F() { QDesktopServices::openUrl(QUrl("file:///x")); }'
# The C library.
refused core/a8.cpp 'int F() { return system("x"); }'
refused core/a9.cpp 'int F() { return std::system("x"); }'
refused core/a10.cpp 'int F() { return ::system("x"); }'
refused core/a11.cpp 'FILE *F() { return popen("x", "r"); }'
refused core/a12.cpp 'void F(char **v) { execvp(v[0], v); }'
refused core/a13.cpp 'void F(char **v) { if (fork() == 0) execv("/bin/x", v); }'
refused core/a14.cpp 'void F(char **v) { if (vfork() == 0) _exit(1); }'
refused core/a15.cpp 'void F(char **v) { execl("/bin/x", "x", nullptr); }'
refused core/a16.cpp 'void F(char **v, char **e) { execle("/bin/x", "x", nullptr, e); }'
refused core/a17.cpp 'void F(char **v, char **e) { execve("/bin/x", v, e); }'
refused core/a18.cpp 'void F(char **v, char **e) { execvpe("x", v, e); }'
refused core/a19.cpp 'void F(int fd, char **v, char **e) { fexecve(fd, v, e); }'
refused core/a20.cpp 'int F(pid_t *p, char **v) { return posix_spawn(p, "/bin/x", 0, 0, v, 0); }'
refused core/a21.cpp 'int F(pid_t *p, char **v) { return posix_spawnp(p, "x", 0, 0, v, 0); }'
refused core/a22.cpp 'long F() { return syscall(SYS_fork); }'
refused core/a23.cpp 'auto f = &execv;'
refused core/a24.cpp 'int (*f)(const char *) = std::system;'
# Hidden a little: spread over lines, after a string or a comment.
refused core/a25.cpp 'void F(char **v) { execv (
    "/bin/x", v); }'
refused core/a26.cpp 'void F() { Log("//"); system("x"); }'
refused core/a27.cpp 'void F() { /* x */ system("x"); }'
# Every kind of source.
for ext in c cc cxx c++ C CPP h hh hpp hxx H inl ipp tcc ui in; do
    refused "link/a.$ext" 'void F(char **v) { execvp(v[0], v); }'
done
refused identification/config.h.in 'static int F() { return system("x"); }'
refused tools/a28.cpp 'int main() { return system("x"); }'
refused bench/a29.cpp 'void F() { QProcess p; p.start(c); }'
refused fuzz/a30.cpp 'void F() { popen("x", "r"); }'
# Tests start helper programs, but no shell command and no detached process.
refused tests/core/a31.cpp 'int F() { return std::system("x"); }'
refused tests/core/a32.cpp 'bool F() { return QProcess::startDetached(QStringLiteral("x")); }'
refused tests/core/a33.cpp 'int F() { return QProcess::execute(QStringLiteral("x")); }'
passed tests/core/a34.cpp 'void F() { QProcess p; p.start(QStringLiteral("tar")); p.waitForFinished(); }'
passed tests/core/a35.cpp 'void F() { if (fork() == 0) _exit(0); }'

# The executing runner may; look-alikes are no process starts.
passed hardware/commandrunner_device.cpp '#include <QProcess>
int F(const char *l) { return std::system(l) + QProcess::execute(QString()); }'
passed app/a36.cpp 'QLocale F() { return QLocale::system(); }'
passed app/a37.cpp 'quint64 F() { return QRandomGenerator::system()->generate(); }'
passed app/a38.cpp 'int F(QDialog &d, QCoreApplication &a) { return d.exec() + a.exec(); }'
passed app/a39.cpp 'int F(CUi *u, QDialog *d) { return u->Exec(d) + m_executor.Run(); }'
passed app/a40.cpp 'bool F(CRunner &r) { return r.system("x") && r.Forked(); }'
passed app/a41.cpp 'void F(T *t) { t->fork(); t->execv(); }'
passed app/a42.cpp '// QProcess would start "rm" here: the runner does it.'
passed app/a43.cpp '/* fork() and execv() are the runner'"'"'s business */'
passed app/a44.cpp 'const char *k = "system(\"x\") popen( execvp( fork()";'
passed app/a45.cpp 'const auto k = R"(system("x"))";'
passed app/a46.cpp 'int systemTime = forked + execvCount;'
passed app/notes.txt 'system("x")'

status=0
bash "$work/refused/scripts/check-commands" > "$work/out" 2>&1 || status=$?
if [ "$status" = 0 ]; then
    echo "FAIL: the tree of refused files passed"
    failures=$((failures + 1))
fi
for f in "${refused_files[@]}"; do
    if ! grep -q -F "$f:1:" "$work/out"; then
        echo "FAIL: not refused: $f: $(cat "$work/refused/$f")"
        failures=$((failures + 1))
    fi
done
if ! bash "$work/passed/scripts/check-commands" > "$work/out" 2>&1; then
    echo "FAIL: refused look-alikes or allowed starts:"
    cat "$work/out"
    failures=$((failures + 1))
fi

# Benchmark sources for scripts/check-ui-seam: one that uses a library that
# can ask installs the services that end the run at a box, itself or through
# a bench header; a call in a comment or a header that only declares them
# is none.
for tree in "$work/seam-refused" "$work/seam-passed"; do
    mkdir -p "$tree/scripts"
    cp "$src/scripts/check-ui-seam" "$src/scripts/lib.sh" "$tree/scripts/"
    git -C "$tree" init -q
    plant bench/noboxui.h 'inline void InstallNoBoxUi()
{
}' "$tree"
    plant bench/app/helpers.h '#include "bench/noboxui.h"
inline void Ready() { InstallNoBoxUi(); }' "$tree"
    plant bench/app/quiet.h '#include "bench/noboxui.h"
// Callers call InstallNoBoxUi(); first.' "$tree"
done
seam_refused_files=()
seam_refused() {
    cases=$((cases + 1))
    plant "$1" "$2" "$work/seam-refused"
    seam_refused_files+=("$1")
}
seam_passed() {
    cases=$((cases + 1))
    plant "$1" "$2" "$work/seam-passed"
}
seam_refused bench/app/b1.cpp '#include "app/mainwindow.h"
void F() { MainWindow w; }'
seam_refused bench/batch/b2.cpp '#include "batch/csvmerge.h"
// InstallNoBoxUi(); is for windows.'
seam_refused bench/dialogs/b3.cpp '#include "bench/noboxui.h"
#include "dialogs/fileopendlg.h"'
seam_refused bench/app/b4.cpp '#include "bench/app/quiet.h"
void F() { Ready(); }'
seam_refused bench/other/b5.cpp '#  include "dialogs/netsyncdialog.h"
void F() { Install(); }'
seam_passed bench/app/p1.cpp '#include "app/mainwindow.h"
void F() { InstallNoBoxUi(); MainWindow w; }'
seam_passed bench/app/p2.cpp '#include "bench/app/helpers.h"
#include "app/mainwindow.h"'
seam_passed bench/dialogs/p3.cpp '#include "dialogs/specmatrixfile.h"
void F() { int a = 2 / 1; /* first */ InstallNoBoxUi ( ); }'
seam_passed bench/core/p4.cpp '#include "core/spectrum.h"
void F() {}'

status=0
bash "$work/seam-refused/scripts/check-ui-seam" > "$work/out" 2>&1 || status=$?
if [ "$status" = 0 ]; then
    echo "FAIL: check-ui-seam passed the benchmarks that can ask and end at no box"
    failures=$((failures + 1))
fi
for f in "${seam_refused_files[@]}"; do
    if ! grep -q -x -F "$f" "$work/out"; then
        echo "FAIL: check-ui-seam did not name: $f: $(cat "$work/seam-refused/$f")"
        failures=$((failures + 1))
    fi
done
if ! bash "$work/seam-passed/scripts/check-ui-seam" > "$work/out" 2>&1; then
    echo "FAIL: check-ui-seam refused benchmarks that end at a box or cannot ask:"
    cat "$work/out"
    failures=$((failures + 1))
fi

if [ "$failures" != 0 ]; then
    echo "$failures failures in $cases cases"
    exit 1
fi
echo "all $cases cases passed"
