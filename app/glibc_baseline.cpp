// Linked into the executables of the portable build only (FCFW_PORTABLE), which must run on
// glibc 2.28. glibc 2.29 gave pow a new symbol version; libxml2 calls pow, so its calls are
// routed (the linker's --wrap=pow) to the version every glibc since 2.2.5 has.
#include <cmath>

extern "C" {
double fcfw_pow_before_2_29(double base, double exponent);
__asm__(".symver fcfw_pow_before_2_29, pow@GLIBC_2.2.5");

double __wrap_pow(double base, double exponent) { return fcfw_pow_before_2_29(base, exponent); }
}
