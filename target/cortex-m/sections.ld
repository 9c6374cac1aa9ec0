/* Section layout shared by the boards. A board's script defines the FLASH
   and RAM regions and STACK_SIZE, then includes this file. */
ENTRY(Reset_Handler)

SECTIONS
{
    .text :
    {
        KEEP(*(.vectors))
        *(.text .text.*)
        *(.rodata .rodata.*)
        . = ALIGN(4);
    } > FLASH

    /* The device side has no static constructors; an image that gained one
       would run it nowhere, so refuse to link it. */
    .init_array : { *(.init_array .init_array.*) } > FLASH
    ASSERT(SIZEOF(.init_array) == 0, "static constructors are not supported")

    .data :
    {
        __data_start = .;
        *(.data .data.*)
        . = ALIGN(4);
        __data_end = .;
    } > RAM AT > FLASH
    __data_load = LOADADDR(.data);

    .bss (NOLOAD) :
    {
        __bss_start = .;
        *(.bss .bss.* COMMON)
        . = ALIGN(4);
        __bss_end = .;
    } > RAM

    .stack (NOLOAD) :
    {
        . = ALIGN(8);
        __stack_bottom = .;
        . += STACK_SIZE;
        __stack_top = .;
    } > RAM
}
