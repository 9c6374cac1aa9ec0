// Everything the no-heap check must refuse, in one object: heap calls,
// operator new and delete, a guarded static, an exception, and printf.
extern "C" void* malloc(unsigned int size);
extern "C" void free(void* ptr);
extern "C" void* _sbrk(int increment);
extern "C" int printf(const char* format, ...);

struct Counter {
    Counter();
    int value;
};

int* g_boxed; /* kept in a global so the compiler cannot drop new and delete */

int UseEverything(int n)
{
    void* block = malloc(16);
    free(block);
    _sbrk(n);
    delete g_boxed;
    g_boxed = new int(n);
    static Counter counter; /* thread-safe guard: __cxa_guard_acquire */
    printf("%d\n", counter.value);
    if (n < 0)
        throw n; /* __cxa_allocate_exception, __cxa_throw, unwinding */
    return n;
}
