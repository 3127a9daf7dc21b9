#pragma once
// Inside the kit only: the drawing back end's cached copies of a bitmap.
struct BitmapSurfaces;

void releaseBitmapSurfaces(BitmapSurfaces* surfaces);
