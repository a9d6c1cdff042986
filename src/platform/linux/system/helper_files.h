#pragma once

#include <QString>

namespace plomvex {

// Where the program's own helpers are: the programs it runs and the modules it loads
// (in libexec/plomvex beside bin/ when installed) and the files it hands out (in
// share/plomvex). Found relative to the running program, so any prefix works, and in a
// build tree, where they sit beside it (the shared files under share/plomvex there too).

// The helper `name` for a program in `programDir`: the installed one where it is there,
// else one beside the program; where neither is, the installed path (to be named in a
// message).
QString helperFile(const QString& programDir, const QString& name);
// The same for the running program.
QString helperFile(const QString& name);

// The shared folder or file `name` of the running program (share/plomvex/<name>).
QString sharedFile(const QString& name);

} // namespace plomvex
