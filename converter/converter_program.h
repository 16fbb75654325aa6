#pragma once

#include <QString>

// The converter program: AppFolder/ffmpeg.dll when that file exists, else ffmpeg on PATH;
// empty when there is neither.
QString ConverterProgram();
