// The printed page of the picture area: a report with a title, three information lines, the pictures, a
// rounded memo box and a footer, in units of about a hundredth of an inch of the printer (also in preview).
#include "display/VideoBoard.h"

#include "config/LangString.h"
#include "display/ChannelPane.h"
#include "display/PrintLayout.h"

#include <cstring>

namespace {

constexpr COLORREF kGrey = RGB(0xC0, 0xC0, 0xC0);

void MakeFont(CFont& font, int height, int weight, bool italic, bool underline, BYTE charset)
{
    LOGFONTA lf = {};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfItalic = italic ? TRUE : FALSE;
    lf.lfUnderline = underline ? TRUE : FALSE;
    lf.lfCharSet = charset;
    std::strcpy(lf.lfFaceName, "MS Sans Serif");
    font.CreateFontIndirect(&lf);
}

// The font, pen and brush of both contexts as they were, put back before the page's own objects are deleted.
class SavedObjects {
public:
    explicit SavedObjects(CDC* dc) : m_dc(dc)
    {
        Take(dc->m_hDC, m_output);
        if (dc->m_hAttribDC != dc->m_hDC)
            Take(dc->m_hAttribDC, m_attrib);
    }
    ~SavedObjects()
    {
        Put(m_dc->m_hDC, m_output);
        if (m_dc->m_hAttribDC != m_dc->m_hDC)
            Put(m_dc->m_hAttribDC, m_attrib);
    }

private:
    struct Objects {
        HGDIOBJ font = nullptr, pen = nullptr, brush = nullptr;
    };
    static void Take(HDC dc, Objects& o)
    {
        if (!dc)
            return;
        o.font = ::GetCurrentObject(dc, OBJ_FONT);
        o.pen = ::GetCurrentObject(dc, OBJ_PEN);
        o.brush = ::GetCurrentObject(dc, OBJ_BRUSH);
    }
    static void Put(HDC dc, const Objects& o)
    {
        if (!dc)
            return;
        for (HGDIOBJ h : {o.font, o.pen, o.brush})
            if (h)
                ::SelectObject(dc, h);
    }
    CDC* m_dc;
    Objects m_output, m_attrib;
};

}  // namespace

void CVideoBoard::Print(CDC* pDC, CPrintInfo* pInfo)
{
    if (!pDC || !pInfo || !pDC->m_hDC)
        return;
    const BoardState view = m_pHost->State();
    const PrintParameters print = m_pHost->PrintSettings();
    const PrintScale scale = PrintScaleForDpi(pDC->GetDeviceCaps(LOGPIXELSX), pDC->GetDeviceCaps(LOGPIXELSY));
    const CRect& r = pInfo->m_rectDraw;
    const PrintPageLayout page = LayoutPrintPage(scale, {r.left, r.top, r.right, r.bottom});
    const BYTE charset = m_pHost->InfoCharset();

    // Declared before the saved objects, so that they are deleted only after the originals are back.
    CFont titleFont, textFont, footerFont;
    CPen boxPen, memoPen;
    CBrush bulletBrush;
    MakeFont(titleFont, page.titleFontHeight, FW_BOLD, false, true, charset);
    MakeFont(textFont, page.textFontHeight, FW_NORMAL, false, false, charset);
    MakeFont(footerFont, page.footerFontHeight, FW_BOLD, true, false, charset);
    boxPen.CreatePen(PS_SOLID, page.boxPenWidth, kGrey);
    memoPen.CreatePen(PS_SOLID, page.memoPenWidth, kGrey);
    bulletBrush.CreateSolidBrush(kGrey);
    SavedObjects saved(pDC);
    const HGDIOBJ defaultBrush = ::GetCurrentObject(pDC->m_hDC, OBJ_BRUSH);

    // 1. Title.
    pDC->SelectObject(&titleFont);
    RECT title = {page.title.left, page.title.top, page.title.right, page.title.bottom};
    pDC->DrawText(print.title, &title, DT_CENTER);

    // 2. Bullets, with the context's own pen.
    pDC->SelectObject(&bulletBrush);
    for (const PrintRect& b : page.bullets)
        pDC->Ellipse(b.left, b.top, b.right, b.bottom);
    pDC->SelectGdiObject(defaultBrush);

    // 3, 4. Labels and values.
    pDC->SelectObject(&textFont);
    const UINT labels[3] = {9022, 9023, 9024};
    const CString values[3] = {
        ": " + print.subject,
        ": " + CTime::GetCurrentTime().Format("%Y-%m-%d   %I:%M:%S %p"),
        ": " + m_pHost->InfoLine(2),
    };
    for (int i = 0; i < 3; ++i) {
        pDC->TextOut(page.labels[i].x, page.labels[i].y, LoadLangString(labels[i]));
        pDC->TextOut(page.values[i].x, page.values[i].y, values[i]);
    }

    // 5. Picture box and pictures.
    PrintPictureInput in = {};
    in.split = view.split;
    in.currentChannels = print.currentChannels;
    in.enlarge = print.enlarge;
    in.displayedMask = view.displayedMask;
    in.selectedChannel = view.selectedChannel;
    in.paneWidth = m_nPaneWidth;
    in.paneHeight = m_nPaneHeight;
    for (int ch = 0; ch < 16; ++ch) {
        const CChannelPane& pane = m_pHost->Pane(ch);
        in.boardX[ch] = pane.BoardX();
        in.boardY[ch] = pane.BoardY();
        in.ringSlot[ch] = pane.RingSlot();
    }
    const PrintPictureLayout pictures = LayoutPrintPictures(in, scale);
    pDC->SelectObject(&boxPen);
    pDC->Rectangle(pictures.box.left, pictures.box.top, pictures.box.right, pictures.box.bottom);
    if (m_pBitmapInfo) {
        // The header as the board draws with it, sized to one picture, so GDI never reads past a ring slot.
        BITMAPINFOHEADER header = *m_pBitmapInfo;
        const size_t pictureBytes = static_cast<size_t>(header.biWidth) * header.biHeight * 3;
        header.biSizeImage = static_cast<DWORD>(pictureBytes);
        for (int i = 0; i < pictures.count; ++i) {
            const PrintPicture& p = pictures.pictures[i];
            const uint8_t* ring = m_pHost->Pane(p.channel).RgbRing();
            if (!ring)
                continue;
            const size_t offset = p.slot < 0 ? 0 : static_cast<size_t>(p.slot) * pictureBytes;
            if (offset + pictureBytes > CChannelPane::kRingBytes)
                continue;
            pDC->StretchDIBits(p.dest.left, p.dest.top, p.dest.right - p.dest.left, p.dest.bottom - p.dest.top, 0, 0,
                               header.biWidth, header.biHeight, ring + offset,
                               reinterpret_cast<const BITMAPINFO*>(&header), DIB_RGB_COLORS, SRCCOPY);
        }
    }

    // 6-8. Memo box, its label over the top edge, and the lines.
    pDC->SelectObject(&memoPen);
    pDC->RoundRect(page.memoBox.left, page.memoBox.top, page.memoBox.right, page.memoBox.bottom, page.memoCorner.x,
                   page.memoCorner.y);
    pDC->TextOut(page.memoLabel.x, page.memoLabel.y, LoadLangString(9025));
    for (int i = 0; i < 5; ++i)
        pDC->TextOut(page.memoLines[i].x, page.memoLines[i].y, print.memo[i]);

    // 9, 10. Footer line and footer.
    pDC->MoveTo(page.footerLineFrom.x, page.footerLineFrom.y);
    pDC->LineTo(page.footerLineTo.x, page.footerLineTo.y);
    pDC->SelectObject(&footerFont);
    RECT footer = {page.footer.left, page.footer.top, page.footer.right, page.footer.bottom};
    pDC->DrawText(LoadLangString(9026), &footer, DT_RIGHT);
}
