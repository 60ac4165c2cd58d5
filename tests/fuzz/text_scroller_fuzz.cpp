// The text scroller's XML reader: the input read as a file of its own, and
// every TextScroller element inside it read as the briefing reads the one in
// the campaign file; then the list scrolled, clicked and drawn on the null
// renderer.
#include "engine/D3DClass.h"
#include "engine/XmlFile.h"
#include "gui/GUIManager.h"
#include "gui/TextScroller.h"
#include "platform/crt.h"
#include "platform/testing.h"
#include "tests/fuzz/FuzzSupport.h"

#include <tinyxml.h>

namespace {

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(window, message, wParam, lParam);
}

// A device manager and a GUI manager on the null renderer, made once.
GUIManager* Manager() {
    static GUIManager* manager = [] {
        platform::testing::SetRenderer(platform::testing::Renderer::Null);
        auto* d3d = new D3DClass(nullptr, SW_SHOW, WindowProc, nullptr, nullptr, "Tessarandel", false, 300, 200);
        d3d->CreateDevice(0, true, 0, false, false, false, false, true, 1.0f);
        auto* gui = new GUIManager("Arial", 12, 1);
        gui->Initialise(d3d, 0);
        gui->OnLostDevice();
        return gui;
    }();
    return manager;
}

void Use(GUIManager* manager, TextScroller& scroller) {
    scroller.SetPos(0.1f, 0.1f);
    scroller.SetSize(0.8f, 0.8f);
    for (GUIEvent::EVENT code : {GUIEvent::LBUTTONDOWN, GUIEvent::LBUTTONUP}) {
        GUIEvent forward(code, 0.5f, 0.12f, 0);  // the down arrow
        scroller.HandleEvent(forward);
    }
    for (GUIEvent::EVENT code : {GUIEvent::LBUTTONDOWN, GUIEvent::MOUSEMOVE, GUIEvent::LBUTTONUP}) {
        GUIEvent row(code, 0.5f, 0.7f, 0);
        scroller.HandleEvent(row);
    }
    scroller.GetInt(static_cast<unsigned long>(scroller.selectedId < 0 ? 0 : scroller.selectedId));
    IDirect3DDevice8* device = manager->GetDevice();
    if (device && SUCCEEDED(device->BeginScene())) {
        scroller.Render();
        device->EndScene();
    }
}

void LoadEveryScroller(GUIManager* manager, TiXmlNode* node) {
    for (TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) {
        if (child->ToElement() && child->ValueStr() == "TextScroller") {
            TextScroller scroller(manager);
            scroller.LoadText(child);
            Use(manager, scroller);
        }
        LoadEveryScroller(manager, child);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Setup();
    GUIManager* manager = Manager();
    const char* name = "data\\fuzz_scroller.xml";
    fuzzsupport::WriteInput(name, data, size);
    {
        TextScroller scroller(manager);
        scroller.LoadText(name);
        Use(manager, scroller);
    }
    TiXmlDocument doc;
    platform::GameFile file = platform::OpenDataFile(name, "rb");
    if (file && xmlfile::Load(doc, file.get(), name)) LoadEveryScroller(manager, &doc);
    return 0;
}
