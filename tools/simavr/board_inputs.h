// What a hand does to a board: its keys on pins (to ground or to VCC) and on
// ADC ladders, its rotary encoders' quadrature, its matrix keypads (a row
// line meeting a column line while a key is held, both ways, as a membrane
// does) and the voltages on its analog inputs. Each pin a part drives gets
// an external level, the level it shows while the chip reads it as an
// input; a keypad's lines follow the chip's own scanning of them.
#ifndef BRELLIX_TOOLS_SIMAVR_BOARD_INPUTS_H
#define BRELLIX_TOOLS_SIMAVR_BOARD_INPUTS_H

#include <stdint.h>

#include <sim_avr.h>

#include "chip/chip_wiring.h"

class PinTrace;

class BoardInputs {
public:
    /** The keys and encoders traced into trace from now on. */
    void TraceInto(PinTrace& trace) { m_trace = &trace; }
    /** Wire the parts of wiring (checked) to avr. */
    void Attach(avr_t* avr, const ChipWiring& wiring);
    /** Hold or let go of the i-th pressable thing (ChipPressableName). */
    bool SetKey(uint8_t pressable, bool down);
    /** One transition of an encoder's quadrature, clockwise (A changes
        first) or not. */
    bool Turn(uint8_t encoder, bool clockwise);
    /** The voltage on an analog input, in mV. */
    bool SetVoltage(uint8_t analog, uint16_t mv);

private:
    enum : int8_t { FREE = -1 }; /* a pin no part drives */

    /** A port a keypad's lines are on: where the notices of its pins and
        of its direction register come back to. */
    struct Watch {
        BoardInputs* inputs = nullptr; /* none: the port is not watched */
        uint8_t ddr = 0;               /* its DDR as last written */
    };

    static void OnKeypadPins(struct avr_irq_t* irq, uint32_t value, void* param);
    static void OnKeypadDirection(struct avr_irq_t* irq, uint32_t value, void* param);
    /** A port's DDR: as last written where it is watched (libsimavr tells
        of a DDR write before it stores it), else read's. */
    uint8_t Ddr(uint8_t port, uint8_t read) const;
    void UpdateKeys();
    void UpdateKeypads();
    void UpdateLadders();
    /** The drive of every pin onto the chip's ports, where it changed. */
    void Apply();

    avr_t* m_avr = nullptr;
    ChipWiring m_wiring;
    bool m_held[CHIP_KEYS_MAX] = {};
    bool m_padHeld[CHIP_KEYPADS_MAX][CHIP_KEYPAD_LINES_MAX][CHIP_KEYPAD_LINES_MAX] = {};
    uint8_t m_position[CHIP_ENCODERS_MAX] = {}; /* along the quadrature's four states */
    int8_t m_drive[CHIP_PIN_COUNT] = {};        /* FREE, 0 or 1 */
    int8_t m_applied[CHIP_PIN_COUNT] = {};
    bool m_applying = false; /* the levels being put on the pins call back */
    Watch m_watch[CHIP_PORT_COUNT];
    PinTrace* m_trace = nullptr;
};

#endif
