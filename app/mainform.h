#pragma once

class QMainWindow;
namespace Ui {
class MainWindow;
}

// Sets the generated main form up on a window. The form's set-up is some
// megabytes of code once compiled; it is compiled once, with the window
// (mainwindow.cpp), and whatever else puts the form on a plain window (form
// tests, pictures) calls this instead of compiling it again.
void SetUpMainForm(Ui::MainWindow &form, QMainWindow *window);
