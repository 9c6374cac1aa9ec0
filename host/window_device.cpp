// The dialog behind the device seam.
#include "window_device.h"

#include <cstring>

#include "my_brellix_dlg.h"

const PanelView& CWindowDevice::Panel()
{
    if (const CModuleGlass* glass = m_dlg.Glass())
        ViewModule(glass->Panel().Controller(), glass->Panel().m_lcdText, m_view);
    else
        std::memcpy(m_view.cells, m_dlg.Panel().m_lcdText, LCD_CELLS);
    return m_view;
}

bool CWindowDevice::Dispatch(uint8_t code)
{
    m_dlg.OnKey(code);
    return true;
}

bool CWindowDevice::Tick()
{
    m_dlg.OnBlinkTick(); /* the window's phase: it starts where the device's clock does */
    return true;
}

const uint8_t* CWindowDevice::Cells() const
{
    return m_dlg.Panel().m_lcdText;
}
