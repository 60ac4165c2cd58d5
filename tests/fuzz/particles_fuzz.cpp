// The particle settings file: read by an engine on the device, then two
// effects of every type a line of the file names are started, stepped for two
// seconds of world steps and drawn.
#include "particles/cParticleEngine.h"
#include "tests/fuzz/FuzzSupport.h"

#include <set>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Setup();
    D3DClass* d3d = fuzzsupport::D3D();
    fuzzsupport::WriteInput("fuzz-particles.txt", data, size);
    cParticleEngine engine;
    engine.Init(d3d, "fuzz-particles.txt", nullptr);

    // A type's name is one whole line of the file, without a Windows line end.
    std::set<std::string> names;
    const std::string text = fuzzsupport::Text(data, size);
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (engine.GetType(line + "\n")) names.insert(line);
        start = end + 1;
    }
    std::vector<cPEEmitter*> emitters;
    for (const std::string& name : names)
        for (float scale : {1.0f, 0.5f})
            if (cPEEmitter* emitter = engine.Create(name, scale)) {
                D3DXMatrixTranslation(&emitter->transform, float(emitters.size() % 7) - 3.0f, 0.0f, 10.0f);
                emitter->direction = D3DXVECTOR3(0.0f, 0.001f, 0.0f);
                emitters.push_back(emitter);
            }
    for (int step = 0; step < 100; ++step) {
        engine.Frame(0.02f);
        if (step == 50 && !emitters.empty()) engine.ReleaseSystem(emitters.front());
        if (step % 50 == 49) {
            d3d->BeginScene(0);
            engine.Render();
            d3d->EndScene(0);
        }
    }
    for (cPEEmitter* emitter : emitters)
        if (engine.IsValidEmitter(emitter)) engine.ReleaseSystem(emitter);
    return 0;
}
