#pragma once

#include <QString>

// The folders of the program: the application directory (the program's own
// folder, holding "init_wqm.xml" and "device.xml") and the per-user data
// folder (holding "conf.xml" and the user's files).

// The folder of the running program; tests install another one.
QString ApplicationDir();
// Test hook only: an empty text restores the program's folder.
void SetApplicationDirForTesting(const QString &dir);

// "Zerak" under the user's generic configuration location (no trailing
// separator), created when missing. Empty when the system names no such
// location, so that nothing is written relative to the working folder.
QString DataFolderPath();

// Removes every file of the folder (not sub-folders, not entered) whose
// complete suffix contains "xml" ignoring case. A missing folder is true;
// the first removal that fails ends with false.
bool RemoveXmlFiles(const QString &folder);
