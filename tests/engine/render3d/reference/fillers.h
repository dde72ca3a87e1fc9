// The reference span fillers: the engine's texture and Gouraud fillers of
// every pixel size as they stood before their optimisation, over the reference
// loops. Never edit them to follow the engine.
#pragma once
#include "engine/core/qtypes.h"

namespace reference_span {

void Span8Gouraud(i32 left, i32 right);
void Span8Texture(i32 u1, i32 v1, i32 u2, i32 v2);
void Span8Texture2(i32 u1, i32 v1, i32 u2, i32 v2);
void Span8Texture4(i32 u1, i32 v1, i32 u2, i32 v2);
void Span8Texture8(i32 u1, i32 v1, i32 u2, i32 v2);
void Span16Gouraud(i32 left, i32 right);
void Span16Texture(i32 u1, i32 v1, i32 u2, i32 v2);
void Span16Texture16(i32 u1, i32 v1, i32 u2, i32 v2);
void Span32Gouraud(i32 left, i32 right);
void Span32Texture(i32 u1, i32 v1, i32 u2, i32 v2);

} // namespace reference_span
