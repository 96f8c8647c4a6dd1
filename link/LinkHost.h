// What the DVR link reaches beyond the main view's own fields and operations: the channel panes, the picture
// area, the information panel, the channel buttons and their tooltips, the sensor events, the information
// sheet, the Save Segment dialog, the configuration store, the language strings and the one-message pump. Every
// call comes from a socket notification or a session window message while the view stands; data handed in
// (headers, pictures, records) is valid for the call only. Where a view has nothing to do, the default does
// nothing.
#pragma once
#include <cstdint>

#include "framework/String.h"

class CControlSocket;
struct SiteRecord;

class ILinkHost {
public:
    // The text of a string id in the configured language.
    virtual CString LoadLangString(unsigned id) = 0;
    // The registered site with this address (host order), or null; the record stays while the sessions run.
    virtual const SiteRecord* FindSite(uint32_t address)
    {
        (void)address;
        return nullptr;
    }

    // Pane 0-15: the decoder kind of the frames to come (DecoderKind), and a live frame (its 16-byte frame
    // header and picture bytes) to decode and draw.
    virtual void SetPaneDecoderKind(int pane, uint16_t kind) = 0;
    virtual void OnPaneLiveFrame(int pane, const uint8_t* header, const uint8_t* picture) = 0;
    // The picture area repainted (its captions follow a site's state), or pane 0-15's caption drawn now.
    virtual void RepaintPictureArea() {}
    virtual void DrawPaneCaption(int pane) { (void)pane; }

    // The information panel: received bytes for its rate line, its lines emptied, its rate timer on or off.
    virtual void AddReceivedBytes(uint32_t count) { (void)count; }
    virtual void ClearInfoLines() {}
    virtual void SetRxRateTimer(bool run) { (void)run; }

    // Channel button 0-15 enabled or disabled, and its tooltip text (the channel's site and number).
    virtual void EnableChannelButton(int pane, bool enable)
    {
        (void)pane;
        (void)enable;
    }
    virtual void SetChannelToolTip(int pane, const char* text)
    {
        (void)pane;
        (void)text;
    }

    // A live frame header (16 bytes) changed its site's sensor bits; the connection's site still holds the bits
    // of the frame before.
    virtual void OnSensorEvent(CControlSocket* pControl, const uint8_t* header)
    {
        (void)pControl;
        (void)header;
    }

    // Whether the information sheet is open; only then do its 16 user records (8-byte id and password, the
    // priority) and its log buffer (the page numbers, a page of 512 bytes of records) take the replies.
    virtual bool HasInfoSheet() { return false; }
    virtual void SetUserRecord(int slot, const char* userId8, const char* password8, uint8_t priority)
    {
        (void)slot, (void)userId8, (void)password8, (void)priority;
    }
    virtual void SetLogPages(uint32_t currentPage, uint32_t newestPage) { (void)currentPage, (void)newestPage; }
    virtual void SetLogPage(const uint8_t* records512) { (void)records512; }

    // A data reply of a segment download (its chunk header, then its data), for the open Save Segment dialog; a
    // zeroed header when the recorder refused the request.
    virtual void OnDownloadData(const uint8_t* chunk) { (void)chunk; }

    // One waiting window message dispatched, if there is any, so that a long reply keeps the program answering.
    virtual void PumpOneMessage() = 0;

protected:
    ~ILinkHost() = default;
};
