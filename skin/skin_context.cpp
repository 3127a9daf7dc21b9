#include "skin/skin_context.h"

#include "platform/gui/cbitmap.h"
#include "platform/os/files.h"
#include "platform/os/path_style.h"
#include "skin/skin_location.h"

SkinContext::~SkinContext() {
    for (SkinBitmapRecord& record : bitmaps) {
        if (record.bitmap) record.bitmap->forget();
    }
}

int createSkinContext(SkinContext& context, SkinNameList& skinNames, void* parentWindow, bool backgroundOnly) {
    const std::string home = skinHome();
    context.skinName = readSkinChoice(home);
    int listed = listSkins(skinNames, home);
    context.skinFolder = home + context.skinName + os::pathSeparator();
    context.backgroundOnly = backgroundOnly;
    context.parentWindow = parentWindow;
    return listed;
}
