// The generator of the empty workbooks is built from the engine before they exist: in it they are
// empty (it never asks for them).
#include <cstddef>

extern const unsigned char kEmptyWorkbookXls[] = {0};
extern const std::size_t kEmptyWorkbookXls_size = 0;
extern const unsigned char kEmptyWorkbook2007Xls[] = {0};
extern const std::size_t kEmptyWorkbook2007Xls_size = 0;
extern const unsigned char kEmptyWorkbook2010Xls[] = {0};
extern const std::size_t kEmptyWorkbook2010Xls_size = 0;
extern const unsigned char kEmptyWorkbook2013Xls[] = {0};
extern const std::size_t kEmptyWorkbook2013Xls_size = 0;
