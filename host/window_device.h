// The window's engine firmware as a device for the player: keys and blink
// ticks go through the dialog, exactly as its buttons and its clock send
// them (so a recorder hears them too), and the panel is the dialog's.
#ifndef BRELLIX_WINDOW_DEVICE_H
#define BRELLIX_WINDOW_DEVICE_H

#include "scenario/engine_device.h"

class CMyBrellixDlg;

class CWindowDevice : public EngineDevice {
public:
    /** dlg must be freshly powered on: the device's time starts at 0. */
    explicit CWindowDevice(CMyBrellixDlg& dlg)
        : m_dlg(dlg)
    { }

    const PanelView& Panel() override;

protected:
    bool Dispatch(uint8_t code) override;
    bool Tick() override;
    const uint8_t* Cells() const override;

private:
    CMyBrellixDlg& m_dlg;
    PanelView m_view;
};

#endif
