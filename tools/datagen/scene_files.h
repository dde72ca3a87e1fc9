// Light and instance files of the generated data set, over its shapes.
#pragma once
#include <string>

// Below the data directory, in "3d/" beside the shapes:
//   "scene.lts"   light1 (a sun: a target without a cone, no reach), lamp (a
//                 reach) and spot (a target, a cone of 1024 and a reach)
//   "scene.trk"   includes "props.trk"; a car (body, four wheels and a driver
//                 parented to it, the first wheel's record before the body's),
//                 an instance turned by matrix rows, one with detail levels,
//                 one that keeps a world-coordinate cache, and two records of
//                 one name
//   "props.trk"   three posts in groups 4, 5 and 6
//   "scene_t.trk" scene.trk as a tagged file (it includes the same props.trk)
// Include names are bare: read them with SF_DATA_DIRECTORY, after the shapes
// of "3d/scene.obs".
bool WriteSceneFiles(const std::string &directory);
