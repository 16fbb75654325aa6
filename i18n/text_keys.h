#pragma once

#include <initializer_list>
#include <span>

#include <QList>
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
// "Form8" (menus), "Form5", "Form6", "Form12", "Form13", "Form14", "Form4", "Form3", "Form7",
// "Form11".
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
  kFondopulpo,     // the options window's background entries
  kFondoclasico,
  kFondoimagenes,
  kSelecfile,       // title of the options window's picture dialog
  kFiltroimagenes,  // the description in that dialog's filter
  kAgregar,         // the queue window's "Agregar" button
  kPausar,          // the queue window's pause button while the queue runs
  kReiniciar,       // the same button while the queue is paused
  kDescargado,      // the queue status of an entry whose file was saved
  kErrorcola,       // the queue status of an entry whose download failed
  kDirecciones,     // the queue's address list, for screen readers
  kEstados,         // the queue's status list, for screen readers
  kColaquitar,      // the queue menu: remove the chosen entries
  kColareintentar,  // the queue menu: try a failed entry again now
  kColasubir,       // the queue menu: move the chosen entry up
  kColabajar,       // the queue menu: move the chosen entry down
  kCopiados,        // the options window's tick for the clipboard watch
  kCopiadocaja,     // notice: a copied address went into the address box
  kCopiadocola,     // notice: a copied address went onto the queue
  kSubirnoabre,     // the chosen video cannot be opened (its path and the reason follow)
  kSubirvacio,      // the chosen video is empty (its path follows)
  kSubirnoleer,     // the video could not be read while sending (the reason follows)
  kSubirsegura,     // the secure connection of an upload failed (the reasons may follow)
  kSubirrechazo,    // the upload server refused the connection
  kSubirnoserv,     // the upload server was not found
  // The converter's messages and names; "%1" stands for the value put in.
  kCarpeta,           // a dropped name without "." (a folder)
  kYaexiste,          // the output exists: "<path>" Ya existe.
  kReemplazar,        // ... and the question after it
  kNombrearchivo,     // prompt of the new-name box
  kNombrevideo,       // title of the new-name box
  kSinnombre,         // no new name given
  kSinextension,      // an input whose name has no "."
  kEligeplantilla,    // neither a preset nor an output type chosen
  kTiponocreable,     // an output type ffmpeg cannot write
  kNoconvertido,      // a failed conversion, before ffmpeg's reason
  kNoinicia,          // ffmpeg could not be started
  kNoffmpeg,          // no ffmpeg found
  kConvdetenido,      // ffmpeg crashed or was killed
  kConvcodigo,        // ffmpeg failed without a message
  kArchivoconvertir,  // screen-reader name of the converter's path box
  kListaconvertir,    // screen-reader name of the converter's batch list
  kFiltromedia,       // the open dialog's media filter
  kFiltrotodos,       // the open dialog's every-file filter
  kGuardadoen,        // where a video that could not be saved was kept instead
  kSincarpeta,        // at start, when no folder can take the program's files; %1: the folders

  // The feedback message reached the maker.
  kMensajeenviado,
  // A menu item whose window is not part of the program yet.
  kNodisponible,
  // The about window's credits: who made the program, the free libraries it stands on (their
  // names follow), the last line.
  kCreditoshecho,
  kCreditoslibres,
  kCreditosgracias,

  // The browser window.
  kErrorpag,      // the caption when a page could not be loaded
  kFavoritostit,  // title of the add-favourite box
  kAgregafav,     // the add-favourite question
  kNombrefav,     // the name line of that question
  kIr,            // the go button
  kAgregarfav,    // the add-favourite button
  kAtras,         // the back button, for screen readers
  kAdelante,      // the forward button
  kInicio,        // the home button
  kActualizar,    // the reload button
  kDetener,       // the stop button
  kDireccion,     // the address box, for screen readers
  kPaginaweb,     // the page, for screen readers
  // Why a file could not be written, after "No se pudo escribir el archivo ... (".
  kDiscolleno,       // ENOSPC
  kCuotadisco,       // EDQUOT
  kSololectura,      // EROFS
  kSinpermiso,       // EACCES, EPERM
  kArchgrande,       // EFBIG
  kErrordisco,       // EIO
  kNoexistecarpeta,  // ENOENT, ENOTDIR
  kNombrelargo,      // ENAMETOOLONG
  // What the server sent in place of a video; %1 is the content type.
  kRespvacia,
  kRespweb,
  // The texts of the pass, the transfer, the saving, the windows and the upload that came
  // without a key; "%1", "%2" and "%3" stand for the values put in.
  kNoconectado,
  kVideocancelado,
  kVideosubiendo,
  kVersion,
  kPorcentaje,
  kNoencontrado,
  kErrortitulo,
  kEncontrados,
  kServidorrespondio,
  kNocreatemp,
  kNoescribetemp,
  kIncompleto,
  kCerradaantes,
  kServidorcerro,
  kTiempoagotado,
  kRedirnovalida,
  kRedirinsegura,
  kDirnovalida,
  kCabecerasnovalidas,
  kSinredirecciones,
  kRespnovalida,
  kDemasiadasredir,
  kPeticioncancelada,
  kCabeceralarga,
  kBloquenovalido,
  kBloquemal,
  kLongitudnovalida,
  kConexioncerrada,
  kEsperarespuesta,
  kServidorcallado,
  kContenidocodificado,
  kComprimidonovalido,
  kComprimidoincompleto,
  // A proxy that could not be reached, refused the tunnel or answered nonsense; %1 is its
  // host:port, %2 the reason or its status.
  kProxynodisponible,
  kProxyrespondio,
  kProxynovalido,
  kNoguardado,
  kMismonombre,
  kEscribenombre,
  kFechas,
  kNoseleccion,
  kListanodisponible,
  kVideosencontrados,
  kCreditos,
  kFiltrovideos,
  kTodoslosarchivos,
  kSubirvideo,
  kSeleccionavideo,
  kFaltatitulo,
  kFaltadescripcion,
  kFaltaetiquetas,
  kSeleccionacategoria,
  kIniciasesion,
  kSubidoexito,
  kCodigoerror,
  kErrorsubir,
  kSubiendo,
  kVerificasubida,
  kVerificausuario,
  kFondo,
  kVideonombre,
  // A cut transfer waits to go on from where it stopped: %1 of %2 attempts. Short: it shares
  // Label4 with the speed.
  kReanudando,
  // yt-dlp, downloading a video itself, stopped answering; or left no video file.
  kYtdlpparado,
  kYtdlpsinarchivo,
  // The options' tick that saves the subtitles of the videos yt-dlp finds.
  kSubtitulos,
  // The upload's connection closed before the server's answer was whole.
  kConexionperdida,
  // The video grew shorter while it was sent: the length announced cannot be met.
  kVideocambio,
  // The login server's answer passed the longest one read; it is refused at once.
  kLoginlargo,
  // A list or settings file could not be written; %1: the file, %2: the reason.
  kNoescribelista,
  // The command line's --help: each program's usage line and one line per argument of its own
  // and per option; the refusal of another "--" option (%1).
  kUsodunmora,
  kAyudakvzt,
  kAyudasubirvideo,
  kAyudaconvertir,
  kUsoflaviora,
  kAyudaarchivo,
  kUsodunhook,
  kAyudainstalar,
  kAyudadesinstalar,
  kOpcionayuda,
  kOpcionversion,
  kOpcionnovalida,
  // The notices of work that ended while its window was out of sight; %1 is a path.
  kDescargaterminada,
  kDescargafallida,
  kConversionterminada,
  kConversionfallida,
  kSubidaterminada,
  kSubidafallida,
  kAvisoguardado,
  kAbrircarpeta,
  kReproducir,
  // The options window's tick for those notices.
  kAvisos,
  // The resumable upload and the sign-in in the browser: what the service refused, in words.
  kCuotaagotada,       // the service's quota is used up
  kLimitesubidas,      // the user's upload limit
  kCategorianovalida,  // the category id was refused
  kSubidarechazada,    // any other refusal; %1 the status, %2 the service's message
  kSubidaintentos,     // 5xx or cuts past the attempts allowed
  kSesionnavegador,    // the login window's browser button
  kSinllavero,         // told once when no keyring keeps the sign-in
  kSesioncaducada,     // the refresh token was refused
  kCerrarsesion,       // the login window's sign-out button
  kSesionlista,        // the page the browser shows once the sign-in came back
};

// Indexed by RuntimeTextKey.
std::span<const KeyText> RuntimeTexts();

// Every place's text of the load tables, in their order, then RuntimeTexts(): each key as often
// as it is used.
QList<KeyText> AllKeyTexts();

// The looked-up text of `which`. In the help text, every "%1" of the Spanish default or of the
// language file's text becomes the support e-mail address (host setting SupportEmail of
// [services]); a file text without "%1" is shown as it stands.
QString RuntimeText(RuntimeTextKey which);

// The looked-up text of `which` with "%1", "%2", ... replaced by `values` in order; a value
// that itself holds "%2" is left as it stands.
QString RuntimeText(RuntimeTextKey which, std::initializer_list<QString> values);

// LookupText of `text.key` with `text.spanish` as the default.
QString LookupKeyText(const KeyText& text);

// The looked-up "cargandos" text, held for the splash animation; set by ApplyStartupTexts.
QString LoadingText();
void SetLoadingText(const QString& text);

// The splash caption after `caption` in the cycle `loading_text`, +".", +"..", +"..." and back
// to `loading_text`. A caption outside the cycle stays as it is.
QString NextLoadingCaption(const QString& caption, const QString& loading_text);
