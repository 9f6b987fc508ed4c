#pragma once

#include <QByteArray>

// The running program's version information as TVersionInfo reads it: UTF-8 lines
// "<sub-block>=<value>", where a sub-block is "\VarFileInfo\Translation" (a list of
// language/code-page pairs, eight hexadecimal digits each, separated by blanks) or
// "\StringFileInfo\<llllcccc>\<key>". Empty when the program carries no version information.
QByteArray ProgramVersionBlock();
