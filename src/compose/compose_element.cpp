#include "compose/compose_element.h"

#include "animation/ani_template.h"
#include "animation/animation.h"
#include "compose/compose.h"
#include "core/game.h"
#include "resources/image_container.h"

#include <algorithm>
#include <limits>

namespace {

// Layer records come from the image file: their sum may lie beyond int32.
int32_t ClampedSum(int32_t a, int32_t b) {
    const int64_t sum = int64_t{a} + b;
    return static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

}  // namespace

ComposeElement::~ComposeElement() {
    NoThrowScope noThrow;
    if (animation) animation->composeElement = nullptr;
    CGame& game = CGame::Instance();
    if (!nestedName.empty()) {
        auto& list = game.composes;
        const auto found =
            std::find_if(list.begin(), list.end(), [this](const CCompose* c) { return c->name == nestedName; });
        if (found != list.end()) {
            CCompose* inner = *found;
            list.erase(found);
            delete inner;
        }
    }
    if (!templateName.empty()) delete game.FindAniTemplate(templateName);
}

void ComposeElement::Load(const std::string& composeName, bool textForm) {
    const std::string ownName = composeName + "#" + std::to_string(id);
    // An offset outside the blob never gets here (the loaders refuse the file):
    // the empty text stands in all the same.
    const char* file = compose ? compose->GetString(fileOffset) : nullptr;
    if (!file) file = "";
    switch (kind) {
        case kElementNestedCompose:
            MakeNestedCompose(ownName, file);
            break;
        case kElementAnimationFile:
        case kElementLayer:
            MakeTemplate(composeName, ownName, file, textForm);
            break;
        default:
            break;
    }
}

void ComposeElement::MakeNestedCompose(const std::string& ownName, const char* file) {
    std::unique_ptr<CCompose> inner = LoadCompose(ownName, file, compose);
    if (!inner) return;
    inner->playing = false;
    inner->layerBase = id;
    inner->nested = true;
    nestedName = inner->name;
    // Registered after it loaded, without looking for a composition of that name.
    CGame::Instance().composes.push_back(inner.release());
}

void ComposeElement::MakeTemplate(const std::string& composeName, const std::string& ownName, const char* file,
                                  bool textForm) {
    CGame& game = CGame::Instance();
    AniTemplateDefaults defaults;
    defaults.firstFrame = 0;
    defaults.lastFrame = 1;
    defaults.fps = 0.0f;
    defaults.part = kPartEverything;
    auto made = std::make_unique<AniTemplate>(ownName, file, defaults);
    firstFrame = endFrame = 0;
    // A file found nowhere, or a name taken, leaves the template out of the
    // map: it is not kept, so that no other template of that name is ever
    // taken for the element's own.
    if (!made->registered) return;
    aniTemplate = made.release();
    templateName = ownName;
    aniTemplate->ownerComposeName = composeName;

    ImageContainer* container = aniTemplate->container;
    if (!container) return;
    if (kind == kElementAnimationFile) {
        endFrame = static_cast<int32_t>(std::min<size_t>(container->FrameCount(), std::numeric_limits<int32_t>::max()));
        return;
    }
    const char* layerName = compose ? compose->GetString(layerOffset) : nullptr;
    if (!layerName) layerName = "";
    const int32_t layer = container->FindLayer(layerName);
    if (layer < 0) {
        if (textForm) game.Error("Layer %s in at %s does not exist\n", layerName, file);
        return;
    }
    const ImageLayerRecord& record = container->layers[static_cast<size_t>(layer)];
    firstFrame = record.firstFrame;
    endFrame = ClampedSum(record.firstFrame, record.frameCount);
}

ComposeElementCell* ComposeElement::GetCell(int32_t frame) const {
    if (firstCell < 0 || !compose) return nullptr;
    return compose->GetElementCell(int64_t{firstCell} + frame);
}

void ComposeElement::SetAnimation(CAnimation* a) {
    if (animation && animation->composeElement == this) animation->composeElement = nullptr;
    animation = a;
    animationName = a ? a->name : std::string();
    if (a) a->composeElement = this;
}

void ComposeElement::ForgetAnimation(const CAnimation* a) {
    if (animation == a) animation = nullptr;
}

CCompose* ComposeElement::GetNestedCompose() const { return nestedName.empty() ? nullptr : FindCompose(nestedName); }
