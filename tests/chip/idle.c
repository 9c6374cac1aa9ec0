/* A firmware that does nothing, for a chip the other test firmwares are not
 * built for: what is refused before it runs is the test. */
int main(void)
{
    for (;;)
        ;
}
