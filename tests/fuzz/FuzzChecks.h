#pragma once
// Checks driven by random inputs: each takes one input, runs it through the
// code under test, compares the outcome with a plain model of the rules and
// returns a description of what went wrong, or an empty string.
//
// The same checks run under libFuzzer (fuzz_target.cpp) and, for the seed
// inputs and every input that once failed, in the normal test suite
// (tst_fuzzregressions.cpp, one program per check).

#include <QByteArrayView>
#include <QString>

// The options file: a random file, then random reads and writes of keys
// through IniFile on a real file. The input is the initial file, then
// operations, each after a byte 0x1E:
//   <kind><section> 0x1F <key> 0x1F <value>
// The kind's lowest bit: 1 writes, 0 reads ('W', 'w' write; 'R', 'r' read).
// An upper-case kind gives names and value in UTF-8, a lower-case one
// (bit 0x20) in UTF-16LE, so that lone surrogates reach the code as well.
QString checkProfileFile(QByteArrayView input);

// The integer syntax: tryStrToInt and StrToInt on the input as UTF-8 text,
// compared with a model of the syntax.
QString checkStrToInt(QByteArrayView input);

// The Info window's text: the input as the bytes of infos.txt, decoded in
// memory and read from a real file.
QString checkInfoText(QByteArrayView input);
