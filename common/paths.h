#pragma once

#include <QString>

// Where the program's files live.

// The folder of the running program and its data files.
QString AppFolder();

// Makes AppFolder() answer `folder` for the rest of the run (tests, portable runs).
void SetAppFolder(const QString& folder);

// True when AppFolder() is an installed copy (it holds the "installed" marker of the package):
// the program then writes nothing there.
bool IsInstalledAppFolder();

// Where the program writes its own files (conf.dat, historial.dat, ...): AppFolder when it is
// writable and not installed, else the per-user data folder, with the same file names.
// Created when missing.
QString WritableFolder();

// WritableFolder() + "/" + name.
QString WritableFile(const QString& name);

// A data file laid out beside the program: AppFolder() + "/" + name.
QString AppFile(const QString& name);

// How the desktop should start the program `name` of AppFolder(): the launcher in the
// prefix's bin folder for an installed copy, else the program itself.
QString ProgramPath(const QString& name);

// The user's documents folder + "/Brisol Flv". Not created here.
QString DownloadFolder();
