#pragma once

class QProcess;

// The children `process` starts end with this program, also when it is killed: each gets
// SIGTERM when the thread that started it ends (so that thread must last as long as the
// program), and a child whose parent is already gone exits at once. With `own_group`, the child
// also leads a process group of its own, so it and what it starts can be signalled as one.
void EndChildrenWithThisProgram(QProcess& process, bool own_group = false);
