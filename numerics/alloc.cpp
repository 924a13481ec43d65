// Array allocation: one template does the work, each allocator names its own message.
#include "numerics/alloc.h"

#include <cstdint>
#include <cstdlib>

#include "alerts/alerts.h"

namespace numerics {
namespace {

// One zero-filled block of n elements, or the fatal alert. A negative n, or a byte
// size that would not fit in size_t, is a failure: malloc never sees a wrapped size.
// A count of 0 still gets a distinct, valid (non-null) block, since malloc(0) may
// return null and the caller is promised a usable array.
template <class T>
T* Block(int n, const char* message) {
    if (n < 0 || static_cast<std::size_t>(n) > SIZE_MAX / sizeof(T)) shell::ErrorAlert(message);
    // calloc, not malloc and memset: a large block comes as fresh pages the kernel zeroes
    // when first touched, so a table that is never filled (a hidden plot's) takes no memory.
    void* p = n > 0 ? std::calloc(static_cast<std::size_t>(n), sizeof(T)) : std::calloc(1, 1);
    if (!p) shell::ErrorAlert(message);
    return static_cast<T*>(p);
}

// A row table of rows pointers, each row a block of cols elements.
template <class T>
T** Rows(int rows, int cols, const char* message) {
    T** m = Block<T*>(rows, message);
    if (cols < 0) shell::ErrorAlert(message);
    for (int i = 0; i < rows; ++i) m[i] = Block<T>(cols, message);
    return m;
}

template <class T>
void FreeRows(T** m, int rows) {
    for (int i = 0; i < rows; ++i) std::free(m[i]);
    std::free(m);
}

}  // namespace

double* Vector(int n) { return Block<double>(n, "allocation failure in Vector()"); }
float* fVector(int n) { return Block<float>(n, "allocation failure in fVector()"); }
int* IVector(int n) { return Block<int>(n, "allocation failure in IVector()"); }
int32_t* LVector(int n) { return Block<int32_t>(n, "allocation failure in LVector()"); }
// The whole record is cleared, alpha included, so no element holds an indeterminate value.
ColorRecord* CSVector(int n) { return Block<ColorRecord>(n, "allocation failure in CSVector()"); }
int32_t* SIVector(int n) { return Block<int32_t>(n, "allocation failure in SIVector()"); }
int16_t* SVector(int n) { return Block<int16_t>(n, "allocation failure in SVector()"); }
unsigned char* BVector(int n) { return Block<unsigned char>(n, "allocation failure in BVector()"); }
double** PVector(int n) { return Block<double*>(n, "allocation failure in PVector()"); }
int16_t** PSVector(int n) { return Block<int16_t*>(n, "allocation failure in PSVector()"); }
ColorRecord** PCSVector(int n) {
    return Block<ColorRecord*>(n, "allocation failure in PCSVector()");
}
int32_t** PLVector(int n) { return Block<int32_t*>(n, "allocation failure in PLVector()"); }
int32_t** PSIVector(int n) { return Block<int32_t*>(n, "allocation failure in PSIVector()"); }
unsigned char** PBVector(int n) {
    return Block<unsigned char*>(n, "allocation failure in PBVector()");
}

double** Matrix(int rows, int cols) {
    return Rows<double>(rows, cols, "allocation failure in Matrix()");
}
int** IMatrix(int rows, int cols) {
    return Rows<int>(rows, cols, "allocation failure in IMatrix()");
}
float** fMatrix(int rows, int cols) {
    return Rows<float>(rows, cols, "allocation failure in fMatrix()");
}
unsigned char** BMatrix(int rows, int cols) {
    return Rows<unsigned char>(rows, cols, "allocation failure in BMatrix()");
}

double*** Tensor(int layers, int rows, int cols) {
    const char* message = "allocation failure in Tensor()";
    double*** t = Block<double**>(layers, message);
    if (rows < 0 || cols < 0) shell::ErrorAlert(message);
    for (int i = 0; i < layers; ++i) t[i] = Rows<double>(rows, cols, message);
    return t;
}

void FreeVector(double* v) { std::free(v); }
void FreefVector(float* v) { std::free(v); }
void FreeIVector(int* v) { std::free(v); }
void FreeLVector(int32_t* v) { std::free(v); }
void FreeCSVector(ColorRecord* v) { std::free(v); }
void FreeSIVector(int32_t* v) { std::free(v); }
void FreeSVector(int16_t* v) { std::free(v); }
void FreeBVector(unsigned char* v) { std::free(v); }
void FreeMatrix(double** m, int rows) { FreeRows(m, rows); }
void FreeIMatrix(int** m, int rows) { FreeRows(m, rows); }
void FreefMatrix(float** m, int rows) { FreeRows(m, rows); }

void FreeTensor(double*** t, int layers, int rows) {
    for (int i = 0; i < layers; ++i) FreeRows(t[i], rows);
    std::free(t);
}

}  // namespace numerics
