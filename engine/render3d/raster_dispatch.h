// The rasteriser's dispatch tables. Per pixel size: one converter per texture
// type for the plain walk and one for the depth-queue zone walk, the converter
// of two-vertex nodes (lines), and the pair of per-polygon routines that
// SelectPolygonRenderer chooses from. Scan converters live in their own topic
// files and register here; the per-polygon routines look them up once per
// polygon, so no converter ever tests the pixel size or the walk it is in.
//
// Registering: a topic with converters writes one registrar routine that calls
// RegisterPolygonConverter, RegisterLineConverter and RegisterPolygonRenderers,
// and adds that routine's call to InstallRasterConverters (raster_dispatch.cpp),
// which Open3d runs: every open of the 3D layer starts from the same tables.
#pragma once
#include "engine/core/qtypes.h"
#include "engine/render3d/raster.h"
#include "engine/world3d/texture.h"

struct PolygonNode;

// Entries per table: one for each type, TEX_FLAT .. TEX_LAST.
constexpr u16 TEX_TYPES = TEXTURE_TYPES;

// A scan converter: draws one clipped node, whose TopVertex and Bottom are set.
// The per-polygon routine works out the argument from the node and its texture:
//   TEX_FLAT, TEX_FLATL      the flat colour as a pixel value (at 1 byte the
//                            palette index, through the zone's remap table in
//                            the queued table)
//   TEX_FUNC                 the texture's signed parameter byte
//   TEX_MAP1                 the node's Tag: 0 the whole texture, else the cell
//   TEX_MAP2                 1 when the node is screen-facing (drawn as a sprite)
//   TEX_MAPV, TEX_MAPWALL    0
//   TEX_MAPVT, TEX_MAPWALLT  1 (keyed: texel 0 is transparent)
//   line entry               the texture's colour index
//   every other type         0
typedef void (*PolygonConverter)(PolygonNode *node, i32 arg);

// The two tables of a pixel size.
enum : u16 {
    CONVERTERS_PLAIN = 0,  // the ordinary walk (DrawPolygon8 and its kin)
    CONVERTERS_QUEUED = 1, // a zone with a remap table (DrawPolygon8Remapped)
};
constexpr u16 CONVERTER_TABLES = 2;

struct PolygonConverterSet {
    PolygonConverter Types[CONVERTER_TABLES][TEX_TYPES]; // null: the type draws nothing
    PolygonConverter Line;                               // nodes of two vertices
    PolygonRoutineType Plain;                            // per-polygon routines
    PolygonRoutineType Queued;
};

// Indexed by bytes per pixel; only 1, 2 and 4 take registrations.
constexpr u32 RASTER_PIXEL_SIZES = 5;
extern PolygonConverterSet PolygonConverters[RASTER_PIXEL_SIZES];

// Each answers 0, or -1 (and changes nothing) for a pixel size other than 1, 2
// or 4, a table other than the two above, or a type above TEX_LAST. A null
// converter empties the entry.
i16 RegisterPolygonConverter(u32 pixelBytes, u16 table, u16 type, PolygonConverter converter);
i16 RegisterLineConverter(u32 pixelBytes, PolygonConverter converter);
i16 RegisterPolygonRenderers(u32 pixelBytes, PolygonRoutineType plain, PolygonRoutineType queued);

// The entry, or null when it is empty or out of range.
PolygonConverter FindPolygonConverter(u32 pixelBytes, u16 table, u16 type);

// Empties every table, then runs each topic's registrar. Run by Open3d.
void InstallRasterConverters();
