// The baseline process: a bare C++ "hello", built by the same toolchain.
#include <iostream>

int main()
{
    std::cout << "hello\n";
}
