#pragma once

#include <span>

#include <QString>
#include <QStringView>

// Every language key of the program with its built-in Spanish text, and where each text goes.

// A key of the language file and the Spanish text used when the file lacks it.
struct KeyText {
  QStringView key;
  QStringView spanish;
};

// What a looked-up text replaces.
enum class TextTarget {
  kCaption,      // QLabel or QAbstractButton text, QGroupBox title
  kToolTip,      // the control's tool tip
  kWindowTitle,  // the window's own title (object_name is empty)
  kMenuItem,     // QAction text
  kSubMenu,      // QMenu title
};

// One place that shows a looked-up text: the control with that objectName() inside its window.
struct TextPlace {
  KeyText text;
  QStringView object_name;
  TextTarget target;
};

// The texts a window sets when it loads, by the window's objectName().
struct WindowTextTable {
  QStringView window;
  std::span<const TextPlace> places;
};

// The load tables: "Form1" (main window, only applied for English or French), "Form2" (splash),
// "Form8" (menus), "Form5", "Form6", "Form12", "Form13", "Form14", "Form4", "Form3".
std::span<const WindowTextTable> WindowTextTables();

// The load table of `window`; empty for a window that sets no texts.
std::span<const TextPlace> WindowTexts(QStringView window);

// Texts looked up at the moment they are shown.
enum class RuntimeTextKey {
  kEsper,          // main window caption when a download request starts
  kDescar,         // main window caption when a YouTube transfer starts
  kCargpag,        // browser status while a page loads
  kPaginalista,    // browser status when the page is loaded
  kAyudasdmon,     // the help message box
  kSino,           // confirmation before all favourites are cleared
  kMenuvideo,      // converter window caption when opened from the menu
  kErrormensexit,  // closing the converter during a conversion
  // Why a file could not be written, after "No se pudo escribir el archivo ... (".
  kDiscolleno,   // ENOSPC
  kCuotadisco,   // EDQUOT
  kSololectura,  // EROFS
  kSinpermiso,   // EACCES, EPERM
  kArchgrande,   // EFBIG
  kErrordisco,   // EIO
  kSincarpeta,   // ENOENT, ENOTDIR
  kNombrelargo,  // ENAMETOOLONG
  // What the server sent in place of a video; %1 is the content type.
  kRespvacia,
  kRespweb,
};

// Indexed by RuntimeTextKey.
std::span<const KeyText> RuntimeTexts();

// The looked-up text of `which`. In the help text, every "%1" of the Spanish default or of the
// language file's text becomes the support e-mail address (host setting SupportEmail of
// [services]); a file text without "%1" is shown as it stands.
QString RuntimeText(RuntimeTextKey which);

// LookupText of `text.key` with `text.spanish` as the default.
QString LookupKeyText(const KeyText& text);

// The looked-up "cargandos" text, held for the splash animation; set by ApplyStartupTexts.
QString LoadingText();
void SetLoadingText(const QString& text);

// The splash caption after `caption` in the cycle `loading_text`, +".", +"..", +"..." and back
// to `loading_text`. A caption outside the cycle stays as it is.
QString NextLoadingCaption(const QString& caption, const QString& loading_text);
