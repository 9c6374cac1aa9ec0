// An AVR image that starts its output and then never ends: the harness must
// call that a failure, however long it is given.
#include <avr/io.h>

int main()
{
    UCSR0B = _BV(TXEN0);
    UDR0 = 's';
    for (;;) { }
}
