#pragma once
// The record one skin load works with: where the skin is, its bitmaps and
// its variables. It lives for one load only.
#include "skin/expression.h"
#include "skin/grow_list.h"

#include <string>

class CBitmap;

struct SkinBitmapRecord {
    std::string name;  // as written in the skin
    CBitmap* bitmap = nullptr;
};

using SkinNameList = GrowList<std::string>;

struct SkinContext {
    GrowList<SkinBitmapRecord> bitmaps;  // holds one reference to each bitmap
    void* parentWindow = nullptr;        // none in the background-only pass
    std::string skinFolder;              // module folder, skin name, '/'
    std::string skinName;
    bool backgroundOnly = false;
    SkinVariableTable variables;

    SkinContext() = default;
    // Releases the store's reference of every bitmap; views keep their own.
    ~SkinContext();
    SkinContext(const SkinContext&) = delete;
    SkinContext& operator=(const SkinContext&) = delete;
};

// Fills an empty context for the chosen skin beside the module and appends
// the installed skins to `skinNames`. Returns how many skins were listed.
int createSkinContext(SkinContext& context, SkinNameList& skinNames, void* parentWindow, bool backgroundOnly);
