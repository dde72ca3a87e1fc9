// The 3D layer's tables and cursors, defined once; Open3d sizes and fills them.
#include "engine/world3d/collision.h"
#include "engine/world3d/effect.h"
#include "engine/world3d/family.h"
#include "engine/world3d/landscape.h"
#include "engine/world3d/light.h"
#include "engine/world3d/object_groups.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/shape.h"
#include "engine/world3d/spline.h"
#include "engine/world3d/surface.h"
#include "engine/world3d/texture.h"
#include "engine/world3d/trail.h"

// Gives the 3D layer's shared state its single definition, so each other source file reaches the
// same objects through the extern declarations in the headers. The pointers have static storage
// and start null, which FindTexture and ReadTextures rely on to tell that no texture table exists
// yet. Tables written as arrays have their size fixed at compile time, while those held by pointer
// need a block before use.
RomCoord *RomCoords;
RomCoord *RomCoordNext;
Facet *Facets;
Facet *FacetNext;
RomObject *RomObjects;
Texture **TexturePointers;
Texture **TexturePointerNext;
RomFileIdEntry RomFileIds[MAXROMFILEIDS];
RomObject *RomObjectHandles[MAXROMOBJECTHANDLES];

Texture *Textures;
// Borrowed pointers into Textures, 256 buckets of 8 slots; a null slot is empty, and an entry may
// outlast its texture, so FindTexture checks it before use.
Texture *TextureNameCache[TEXTURE_CACHE_BUCKETS][TEXTURE_CACHE_SLOTS];
// A null entry is a free handle, so all start free and GetTextureHandle takes the lowest.
Texture *TextureHandles[MAXTEXTUREHANDLES];

RamObject *RamObjects;
ObjectListNode *ObjectListNodes;
ObjectListNode *ObjectListFree;
ObjectListNode *ObjectLists[MAXOBJECTLISTS];
u16 CurrentObjectList;
RamObject *RamObjectHandles[MAXRAMOBJECTHANDLES];
RamObjectNameSlot RamObjectNameCache[RAM_NAME_CACHE_BUCKETS][RAM_NAME_CACHE_SLOTS];
u8 *BrightsPool;
u8 *BrightsFlags;
FloatVector4 *CacheCoordPool;
FloatVector4 *CacheCoordNext;

Light *Lights;
LightListNode *LightListNodes;
LightListNode *LightListFree;
LightListNode *LightLists[MAXLIGHTLISTS];
u16 CurrentLightList;

CollisionVolume *CollisionVolumes;
CollisionListNode *CollisionListNodes;
CollisionListNode *CollisionListFree;
CollisionTreeNode *CollisionTreeNodes;
CollisionListNode *CollisionLists[MAXCOLLISIONHANDLES];
CollisionTreeNode *CollisionTreeRoots[MAXCOLLISIONHANDLES];
CollisionHit CollisionHits[COLLISION_HIT_SLOTS][COLLISION_HITS_PER_SLOT];
// Runs parallel to the first index of CollisionHits, so both must keep the same
// COLLISION_HIT_SLOTS size.
u16 CollisionHitCounts[COLLISION_HIT_SLOTS];

Spline *Splines[MAXSPLINES];
Family *FamilyPool;
Family *Families[MAXFAMILIES];
Landscape *Landscapes[MAXLANDSCAPES];
Landscape *CurrentLandscape;
RamObjectGroup RamObjectGroups[MAXRAMOBJECTGROUPS];
GroundHitList GroundHits;
Surface Surfaces[MAXSURFACES];

Effect *Effects;
Particle *Particles;
EffectParamBlock EffectParams;
TrailPoint *Trails;
