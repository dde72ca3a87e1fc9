// The text writers of shapes, textures and instances: each writes the form its
// reader takes, for the editing tools. A writer given a file name opens it in
// the mode given and answers 0, or -1 when the file did not open (the file
// layer reports that) or a line could not be written; a writer given a file
// handle writes one record and answers the same for its lines.
#pragma once
#include "engine/core/qtypes.h"

struct RomObject;
struct RamObject;
struct Texture;

// The file named by a ROM file id's entry: an "#include" line per file it
// included, then every polygon shape in use of that id, in table order.
i16 WriteObjectFile(u16 fileId, const char *mode);
// One polygon shape under its own name, or under name when one is given. A
// shape's per-point texture coordinates are not written, nor the facet flags
// other than its coordinates bit: the file reads back without them.
i16 WriteRomObjectText(u16 file, const RomObject *shape, const char *name);
// Every polygon shape in use whose name passes the pattern lists
// (MatchPatternList), in table order.
i16 WriteRomObjects(const char *fileName, const char *const *include, const char *const *exclude,
                    const char *mode);

// Every texture in use of a texture file id.
i16 WriteTextures(const char *fileName, u8 fileId, const char *mode);
i16 WriteTexture(u16 file, const Texture *texture);

// Every instance in use of the current object list whose name passes the
// pattern lists (MatchPatternList), in list order.
i16 WriteRamObjects(const char *fileName, const char *const *include, const char *const *exclude,
                    const char *mode);
// One instance under its own name, or under name when one is given. Its detail
// levels are not written: the file reads back without them.
i16 WriteRamObject(u16 file, const RamObject *object, const char *name);
