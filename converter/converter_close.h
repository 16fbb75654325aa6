#pragma once

class ProgramValues;

// What closing the converter window leads to: the end of the program when the run was started
// for the converter alone (ExitOnTaskClose, read at each close), else the main window again.
enum class AfterConverterClose { kEndProgram, kShowMainWindow };
AfterConverterClose AfterClosingConverter(const ProgramValues& values);
