// Optional conversion of a text: the one way code converts a text through a
// converter that may be absent (a null slot means "same code set") and keeps
// the text when a conversion fails outright.
#pragma once

#include "text/KRVString.h"

class Converter;

// Converts text in place through conv when one is given. Without a converter,
// or when the conversion fails outright (-1), text stays as it was; a
// conversion with substitutions (-2) is taken. Returns the conversion's
// result (0 without a converter) with its error number in rc (0 without one).
int krvConvertOrKeep(Converter* conv, KRVString& text, int& rc);
int krvConvertOrKeep(Converter* conv, KRVString& text);

// A copy of text converted as by krvConvertOrKeep.
KRVString krvConverted(Converter* conv, const KRVString& text);
