#pragma once
// The skinnable editor: its whole user interface comes from the chosen
// skin's skin.xml. It keeps every control in step with the plug-in's
// parameters both ways, shows the focused control's parameter, switches
// skins, and offers a data-folder prompt when no skin can be read.
#include "platform/gui/vstgui.h"
#include "platform/os/lock.h"
#include "skin/aeff_gui_editor.h"
#include "skin/grow_list.h"
#include "skin/skin_attributes.h"
#include "skin/skin_context.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>

class CDisplay;
class CParamDisplayLink;

// Tags with a meaning of their own; a tag below the parameter count is a
// parameter index.
constexpr long kValueDisplayTag = 980;
constexpr long kSkinSelectorTag = 999;
constexpr long kFirstReservedTag = 1000;
constexpr long kLastReservedTag = 1003;
constexpr long kAboutTagBase = 1020;
constexpr int kMaxAboutViews = 4;
// Overlay tags carry this bit over the parameter index in their low 16 bits.
constexpr long kOverlayTagBit = 1048576;

constexpr int kFallbackWidth = 600;
constexpr int kFallbackHeight = 200;

inline constexpr const char* kNoParameterText = "Parameter Value";
inline constexpr const char* kReloadNotice = "Please close this windows to load the skin";

// Element builders' results.
constexpr int kElementBuilt = 1;
constexpr int kElementFailed = 0;     // already reported, nothing added
constexpr int kElementUnknown = -1;   // not this editor's name

// Set when a skin description cannot be read; cleared by every editor
// construction. Shared by every editor of the process.
extern std::atomic<bool> skinFailed;

struct UpdateLink {
    int32_t source;
    int32_t target;
};

class xmlGuiEditor : public AEffGUIEditor, public CControlListener, public EditorNotices {
public:
    explicit xmlGuiEditor(Instrument* instrument);
    ~xmlGuiEditor() override;

    bool open(void* parentWindow) override;
    void close() override;
    void idle() override;
    // Host to editor, on any thread: only control values and dirty flags.
    void setParameter(int32_t index, float value) override;

    // Editor to host: every control change.
    virtual void valueChanged(CDrawContext* context, CControl* control);
    // Changes of tags the base does not handle; the base does nothing.
    virtual void customControlChanged(CDrawContext* context, CControl* control);
    // Entries for an optionmenu that declares none; the base adds placeholders.
    virtual void fillOptionMenu(COptionMenu* menu, long tag);
    // Builds one child of GUI: kElementBuilt (also for CONSTANTS),
    // kElementFailed (reported, nothing added) or kElementUnknown.
    virtual int createElement(std::string_view name, const SkinAttributeList& attributes, SkinContext& context);

    // CControlListener: the same as valueChanged without a drawing context.
    void valueChanged(CControl* control) override;

    // EditorNotices: the instrument's notice of a parameter change, taken on
    // the user-interface thread.
    void parameterChanged(int32_t index, float value) override { setParameter(index, value); }
    EditorNotices& notices() override { return *this; }

    // Reads the chosen skin; backgroundOnly only sizes the editor.
    bool loadSkin(void* parentWindow, bool backgroundOnly);

    int32_t parameterCount() const;
    int32_t getSkinCount() const { return skinCount; }
    int32_t getCurrentSkinIndex() const { return currentSkinIndex; }
    const SkinNameList& getSkinNames() const { return skinNames; }
    CDisplay* getValueDisplay() const { return valueDisplay; }
    CBitmap* getBackgroundBitmap() const { return backgroundBitmap; }
    int getAboutCount() const { return aboutCount; }
    CView* getAboutView(int index) const;
    const GrowList<UpdateLink>& getUpdateLinks() const { return updateLinks; }
    const GrowList<int32_t>& getMenuTags() const { return menuTags; }

protected:
    // Text attributes of display-like controls; false when one was reported.
    bool applyTextAttributes(CParamDisplay* control, const SkinAttributeList& attributes, SkinContext& context,
                             std::string_view objectName);
    // The optional `default` attribute, else the current value, as the
    // control's default value.
    void applyDefaultValue(CControl* control, const SkinAttributeList& attributes, SkinContext& context,
                           std::string_view objectName);
    // The parameter's value for a control of that tag, when it has one.
    void setInitialValue(CControl* control, long tag);
    bool isMenuTag(long tag) const;
    void setBackgroundBitmap(CBitmap* bitmap);
    // True while a newly chosen skin replaces the open one in the same window.
    bool isReloadingSkin() const { return reloadingSkin; }
    // Calls customControlChanged so that the base valueChanged it may call
    // back ignores tags neither side handles instead of going round again.
    void runCustomControlChanged(CDrawContext* context, CControl* control);

    int32_t skinCount = 0;
    int32_t currentSkinIndex = 0;
    bool reloadRequested = false;
    GrowList<CParamDisplayLink*> displayLinks;
    GrowList<UpdateLink> updateLinks;
    GrowList<int32_t> menuTags;
    int aboutCount = 0;
    CView* aboutViews[kMaxAboutViews] = {};
    SkinNameList skinNames;
    CDisplay* valueDisplay = nullptr;
    CBitmap* backgroundBitmap = nullptr;  // the editor holds a reference

    // Guards `liveFrame`, the frame other threads may reach: published when
    // an opening is complete, withdrawn before the frame goes.
    os::RecursiveLock frameLock;
    CFrame* liveFrame = nullptr;

private:
    friend class ElementCatalogue;

    void openFallback(void* parentWindow);
    void publishFrame(CFrame* published);
    void showFocusedParameter();
    void redrawTargets(CFrame* target, long sourceTag);
    void chooseSkin(CControl* control);
    // Replaces the open skin by the chosen one, in the same host window.
    void reloadSkinInPlace();
    bool chosenSkinLoads();
    void resetSkinState();
    void setControlValue(CControl* control, int32_t index, float value);
    void applyPendingMenuValues();

    bool inCustomControlChanged = false;
    // A skin was chosen; the next idle outside the frame's own events loads it.
    bool skinReloadPending = false;
    bool reloadingSkin = false;
    // Menus keep their current entry outside the atomic value, so values for
    // them from other threads wait here (NaN: none) for the next idle.
    std::unique_ptr<std::atomic<float>[]> pendingMenuValues;
};
