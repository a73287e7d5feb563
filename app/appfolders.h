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

// Removes the settings files of the data folder: "conf.xml", "conf.xml.md5",
// "conf.xml.bak" and "conf.xml.bak.md5"; every other entry stays. A missing
// folder or file is no failure; the first removal that fails ends with
// false and names the file in *failed.
bool RemoveSettingsFiles(const QString &folder, QString *failed = nullptr);
