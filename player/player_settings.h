#pragma once

#include <QByteArray>
#include <QString>

// confPlayer.dat: the positions of the player window (Form1) and the playlist window (Form3),
// in twips, and the player's skin. Five variant records from the first byte on; bytes after
// them, left by an earlier longer file, are kept and never read.
struct PlayerSettings {
  // Form1 was minimised at the close: value 1 is then the text "min" and Form1 keeps the place
  // the desktop gives it.
  bool player_minimised = false;
  float player_top = 0;
  float player_left = 0;
  float playlist_top = 0;
  float playlist_left = 0;
  QString skin;  // PlayerSkin
};

// Screen twips per pixel: positions are stored in twips, as the old program stored them.
constexpr int kTwipsPerPixel = 15;

PlayerSettings DecodePlayerSettings(const QByteArray& bytes);
QByteArray EncodePlayerSettings(const PlayerSettings& settings);

// Reads `path`, creating it empty when it is missing; values past its end read as empty.
PlayerSettings LoadPlayerSettings(const QString& path);
// Writes the five values over the start of `path`, keeping whatever follows them.
bool SavePlayerSettings(const QString& path, const PlayerSettings& settings);
