#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>

// One picture of scripts/screens: a window or dialog built and filled the
// way the operator would see it. Each shots_*.cpp registers its own with
// ZERAK_SCREEN; the picture is saved as build/screens/<name>.png.
using ScreenFactory = std::function<std::unique_ptr<QWidget>()>;

bool RegisterScreen(const char *name, ScreenFactory make);

#define ZERAK_SCREEN_CAT2(a, b) a##b
#define ZERAK_SCREEN_CAT(a, b) ZERAK_SCREEN_CAT2(a, b)
// __COUNTER__, not __LINE__: several shots sources compile as one.
#define ZERAK_SCREEN(name, ...)                                                                  \
    static const bool ZERAK_SCREEN_CAT(zerakScreen_, __COUNTER__) =                              \
        RegisterScreen(name, __VA_ARGS__)

// One printed document of scripts/screens: prints itself into a PDF file at
// the path given (A4, high resolution) and says whether it did. The file is
// build/screens/<name>.pdf; scripts/screens turns its pages into
// <name>-<page>.png. Registered with ZERAK_DOCUMENT.
using DocumentPrinter = std::function<bool(const QString &pdfPath)>;

bool RegisterDocument(const char *name, DocumentPrinter print);

// The registered windows and dialogs by name, and the wait that lets one
// just shown settle (layouts, style sheets, resizes).
const std::map<std::string, ScreenFactory> &RegisteredScreens();
void SettleShown();

// The check of tests/screens/boxsweep.cpp: every visible check box and radio
// button of every registered window takes its clicks and keys. Takes the
// program's arguments with "--boxes" first; returns Qt Test's result.
int RunBoxSweep(int argc, char **argv);

#define ZERAK_DOCUMENT(name, ...)                                                                \
    static const bool ZERAK_SCREEN_CAT(zerakDocument_, __COUNTER__) =                            \
        RegisterDocument(name, __VA_ARGS__)
