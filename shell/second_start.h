#pragma once

#include <QString>

// What the running main program does with the command line a second start handed over
// (the command line followed by one blank). The window brings itself to the front first, for
// every text that is not empty, and notes whether it had to restore itself from minimised.
struct SecondStartPlan {
  enum class Show {
    kNothing,         // only the bring-to-front
    kConverter,       // "convertir "
    kUpload,          // "subir_video " with no upload running
    kUploadProgress,  // "subir_video " while an upload runs
    kMainWindow,      // " " when the window was not restored
    // a quoted path, a blank, "convertir", a blank (at least 13 characters, ending in
    // "convertir "): the path is added to the converter's list
    kConverterFile,
  };
  Show show = Show::kNothing;
  // The path for kConverterFile: the text without its first character and its last twelve.
  QString file;
  // ExitOnTaskClose is reset: the window that opens no longer ends the program on close.
  bool clear_exit_on_task_close = false;
};

// `restored`: the window was minimised and has just been restored; `upload_in_progress` is
// UploadInProgress.
SecondStartPlan PlanSecondStart(const QString& text, bool restored, bool upload_in_progress);
