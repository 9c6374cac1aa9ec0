// Everything the no-heap check must refuse, in one object: heap calls,
// operator new and delete, a guarded static, an exception, and printf; on
// AVR also avr-libc's stdio streams.
extern "C" void* malloc(unsigned int size);
extern "C" void free(void* ptr);
extern "C" void* _sbrk(int increment);
extern "C" int printf(const char* format, ...);
#if defined(__AVR__)
/* avr-libc's own: printf with the format in flash, the stdio streams
   (what stdout names), and a stream's set-up, which allocates. */
struct __file;
extern "C" int printf_P(const char* format, ...);
extern "C" __file* __iob[];
extern "C" __file* fdevopen(int (*put)(char, __file*), int (*get)(__file*));
#endif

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
#if defined(__AVR__)
    __iob[1] = fdevopen(nullptr, nullptr);
    printf_P("%d\n", n);
#endif
    if (n < 0)
        throw n; /* __cxa_allocate_exception, __cxa_throw, unwinding */
    return n;
}
