// The header fields that a catalogue takes from a model file or an image set, read without loading the
// model. Each reader reads one fixed block, checks it whole and fills only the entry's header fields.
#pragma once

#include <cstdint>
#include <cstdio>

#include "Catalogue.h"

namespace catalogue {

// Bytes read from the start of a model file of each kind: a tank 6168, a fish 8376 and its 384-byte
// species block, any other 6120.
constexpr size_t kTankHeaderBytes = 6168;
constexpr size_t kFishHeaderBytes = 8376 + 384;
constexpr size_t kOtherHeaderBytes = 6120;
// The head of an image set.
constexpr size_t kImageSetHeadBytes = 4420;

// Model kind by the fourth character from the end of a file name (the first letter of a four-letter
// extension): 0 fish ("f"), 1 basic ("b"), 3 plant ("p"), 2 tank (anything else); -1 when the name has
// fewer than four characters.
int32_t KindFromFileName(const WCHAR* name);
size_t HeaderBytesOfKind(int32_t kind);

// Reads the header of a model file of the given kind from the file's current position into entry: id,
// price, kind, equipment type and value, display name and sizes (and for a fish the follow-parent days).
// False, with the entry unchanged, when the file is shorter than the header or its kind field is not
// the kind of its name.
bool ReadModelHeader(FILE* file, int32_t kind, CatalogueEntry& entry);
// Reads the head of an image set: only the name. False, with the entry unchanged, when the head is short.
bool ReadImageSetHead(FILE* file, CatalogueEntry& entry);

// path with its last five characters (".fshx", ".bckx") replaced by suffix ("_j.fshx", "_r.bckx") into
// out; false when path is shorter than five characters or the result does not fit.
bool VariantPath(const WCHAR* path, const WCHAR* suffix, WCHAR (&out)[64]);

// A name field of fieldChars characters into a 64-character name: at most 63 characters, cut at the
// first zero, always terminated.
void CopyDisplayName(const WCHAR* field, size_t fieldChars, WCHAR (&out)[64]);

}  // namespace catalogue
