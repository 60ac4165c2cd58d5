/*
 * Creates one D3DX font at construction and draws each string between the font's Begin and End; a
 * null device or failed creation is logged and leaves no font, so later DisplayText calls return
 * at once.
 */
#include "engine/Direct3DTextWriter.h"

#include "engine/Logger.h"
#include "platform/gdi.h"

#include <cstring>

Direct3DTextWriter::Direct3DTextWriter(IDirect3DDevice8* d3dDevice, int pointSize) : device(d3dDevice) {
    if (!device) {
        Logger::OutputLine("Non-valid Device passed to D3DTextWriter");
        return;
    }
    HDC screen = CreateCompatibleDC(nullptr);
    const int dotsPerInch = GetDeviceCaps(screen, LOGPIXELSY);
    DeleteDC(screen);

    LOGFONT description{};
    // A point is 1/72 inch, so 12 points at 96 dots per inch give -16; the minus sign asks GDI for
    // character height rather than cell height.
    description.lfHeight = -MulDiv(pointSize, dotsPerInch, 72);
    description.lfCharSet = DEFAULT_CHARSET;
    description.lfOutPrecision = OUT_TT_PRECIS;
    strcpy(description.lfFaceName, "Arial");
    if (FAILED(D3DXCreateFontIndirect(device, &description, &font))) {
        font = nullptr;
        Logger::OutputLine("Direct3DTextWriter::Direct3DTextWriter Non-valid Device");
    }
}

Direct3DTextWriter::~Direct3DTextWriter() {
    if (font) font->Release();
}

void Direct3DTextWriter::DisplayText(const char* text, int x, int y) {
    if (!device || !font || !text) return;
    rect = RECT{x, y, 640, 480};
    font->Begin();
    font->DrawTextA(text, -1, &rect, DT_TOP | DT_LEFT, TEXT_COLOUR);
    font->End();
}
