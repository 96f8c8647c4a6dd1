// What the DVR link reaches beyond the main view's own fields and operations: the channel panes, the picture area,
// the information panel, the channel buttons and their tooltips, the sensor dialog, the information sheet, the
// Save Segment dialog, the configuration store, the language strings and the one-message pump. The main view
// provides it over the members that own these things.
#pragma once
#include <cstdint>

#include "framework/String.h"

class CControlSocket;
struct SiteRecord;

class ILinkHost {
public:
    // LoadLangString: the text of a string id in the configured language.
    virtual CString LoadLangString(unsigned id) = 0;
    // CConfigurationSheet::FindSite(1, address): the registered site with that address (host order), or NULL.
    virtual const SiteRecord* FindSite(uint32_t address) = 0;

    // CChannelPane::SetDecoderKind and CChannelPane::OnLiveFrame of pane 0-15.
    virtual void SetPaneDecoderKind(int pane, uint16_t kind) = 0;
    virtual void OnPaneLiveFrame(int pane, const uint8_t* header, const uint8_t* picture) = 0;
    // Repaint of the picture area (the captions), and CVideoBoard::DrawPaneCaption.
    virtual void RepaintPictureArea() = 0;
    virtual void DrawPaneCaption(int pane) = 0;

    // The information panel: CInfoBoard::m_nRxBytes, CInfoBoard::ClearLines, TIMER_RX_RATE on or off.
    virtual void AddReceivedBytes(uint32_t count) = 0;
    virtual void ClearInfoLines() = 0;
    virtual void SetRxRateTimer(bool run) = 0;

    // The 16 channel buttons: CSkinButton::Enable, and the tooltip text of button `pane`.
    virtual void EnableChannelButton(int pane, bool enable) = 0;
    virtual void SetChannelToolTip(int pane, const char* text) = 0;

    // CSensorDlg::OnSensorEvent with the live frame header that changed the sensor bits.
    virtual void OnSensorEvent(CControlSocket* pControl, const uint8_t* header) = 0;

    // The information sheet (CLinkView::m_pInfoSheet) while it is open: its 16 user records and its log buffer.
    virtual bool HasInfoSheet() = 0;
    virtual void SetUserRecord(int slot, const char* userId8, const char* password8, uint8_t priority) = 0;
    virtual void SetLogPages(uint32_t currentPage, uint32_t newestPage) = 0;
    virtual void SetLogPage(const uint8_t* records512) = 0;

    // CSaveSegmentDlg::OnDownloadData of the open Save Segment dialog, with the chunk header of a data reply.
    virtual void OnDownloadData(const uint8_t* chunk) = 0;

    // PumpOneMessage: dispatches one waiting window message, if any.
    virtual void PumpOneMessage() = 0;

protected:
    ~ILinkHost() = default;
};
