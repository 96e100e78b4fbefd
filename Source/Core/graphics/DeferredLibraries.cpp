// The drawing layer's libraries (fontconfig, FreeType, HarfBuzz, Cairo and the picture codecs'
// libraries) are loaded when one of their functions is first called, not when the program starts:
// with what they bring in they are some thirty shared objects, whose loading, relocation and
// unloading cost a program that opens a workbook more than the engine's whole set-up, and most
// programs never draw, measure a font or decode a picture.
//
// The engine is not linked against them. Each function it calls is defined here under its own name
// as a jump through a slot; the slot starts at a stub that saves the argument registers, asks
// LoadDeferredFunction for the function's address (dlopen of the library, dlsym of the name), puts
// it in the slot and jumps there. Later calls jump straight through the slot. The callers are the
// library's own headers' callers, unchanged; a function called here and not listed fails the link.
// Only the x86-64 System V calling convention is written out; on other machines CMake links the
// libraries as before and this file is empty.
#if defined(VEXILO_DEFERRED_GRAPHICS_LIBRARIES) && defined(__x86_64__) && defined(__linux__)

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

// The sonames the build found (CMake reads them from the libraries it would have linked), in the
// order of the library numbers below.
const char* const kDeferredLibraries[] = {VEXILO_DEFERRED_GRAPHICS_LIBRARIES};
constexpr int kDeferredLibraryCount = sizeof kDeferredLibraries / sizeof kDeferredLibraries[0];
std::atomic<void*> g_deferredHandles[kDeferredLibraryCount];

// Laid out by the slot macro below: where calls jump, the function's name, its library's number.
struct TDeferredSlot {
  void* Target;
  const char* Name;
  long Library;
};

[[noreturn]] void FailDeferredLoad(const char* what, const char* name) {
  const char* reason = dlerror();
  std::fprintf(stderr, "The drawing library %s cannot be loaded (%s): %s\n", what, name, reason ? reason : "not found");
  std::abort();
}

}  // namespace

// Called by the stub with the slot of the function called first; every argument register is saved
// around it. A library that is not installed ends the program as a missing library did at its start.
extern "C" __attribute__((visibility("hidden"), used)) void VexiloLoadDeferredFunction(TDeferredSlot* slot) {
  if (slot->Library < 0 || slot->Library >= kDeferredLibraryCount) std::abort();
  std::atomic<void*>& handle = g_deferredHandles[slot->Library];
  void* library = handle.load(std::memory_order_acquire);
  if (library == nullptr) {
    // Two threads may both open it: dlopen counts the second and gives the same handle.
    library = dlopen(kDeferredLibraries[slot->Library], RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) FailDeferredLoad(kDeferredLibraries[slot->Library], slot->Name);
    handle.store(library, std::memory_order_release);
  }
  void* function = dlsym(library, slot->Name);
  if (function == nullptr) FailDeferredLoad(kDeferredLibraries[slot->Library], slot->Name);
  __atomic_store_n(&slot->Target, function, __ATOMIC_RELEASE);
}

// The stub every slot starts at: %r11 holds the slot. Eight registers pushed and 136 bytes for the
// vector registers keep the stack 16-byte aligned for the call (it enters 8 bytes off, as at any
// function's entry); %rax carries a variadic call's count of vector registers.
asm(R"(
    .pushsection .text
    .p2align 4
    .type vexilo_resolve_deferred, @function
vexilo_resolve_deferred:
    push %rdi
    push %rsi
    push %rdx
    push %rcx
    push %r8
    push %r9
    push %rax
    push %r11
    sub $136, %rsp
    movdqu %xmm0, 0(%rsp)
    movdqu %xmm1, 16(%rsp)
    movdqu %xmm2, 32(%rsp)
    movdqu %xmm3, 48(%rsp)
    movdqu %xmm4, 64(%rsp)
    movdqu %xmm5, 80(%rsp)
    movdqu %xmm6, 96(%rsp)
    movdqu %xmm7, 112(%rsp)
    mov %r11, %rdi
    call VexiloLoadDeferredFunction
    movdqu 0(%rsp), %xmm0
    movdqu 16(%rsp), %xmm1
    movdqu 32(%rsp), %xmm2
    movdqu 48(%rsp), %xmm3
    movdqu 64(%rsp), %xmm4
    movdqu 80(%rsp), %xmm5
    movdqu 96(%rsp), %xmm6
    movdqu 112(%rsp), %xmm7
    add $136, %rsp
    pop %r11
    pop %rax
    pop %r9
    pop %r8
    pop %rcx
    pop %rdx
    pop %rsi
    pop %rdi
    jmp *(%r11)
    .size vexilo_resolve_deferred, .-vexilo_resolve_deferred
    .popsection
)");

// The function NAME of library number LIBRARY: a global function that jumps through its slot, the
// slot (first at the stub that loads it), and the name dlsym looks for.
#define VEXILO_DEFERRED(LIBRARY, NAME)                 \
  asm(".pushsection .text\n"                           \
      ".globl " #NAME "\n"                             \
      ".type " #NAME ", @function\n"                   \
      ".p2align 3\n" #NAME ":\n"                       \
      "    jmp *vexilo_slot_" #NAME "(%rip)\n"         \
      ".size " #NAME ", .-" #NAME "\n"                 \
      "vexilo_load_" #NAME ":\n"                       \
      "    lea vexilo_slot_" #NAME "(%rip), %r11\n"    \
      "    jmp vexilo_resolve_deferred\n"              \
      ".popsection\n"                                  \
      ".pushsection .data\n"                           \
      ".balign 8\n"                                    \
      "vexilo_slot_" #NAME ":\n"                       \
      "    .quad vexilo_load_" #NAME "\n"              \
      "    .quad vexilo_name_" #NAME "\n"              \
      "    .quad " #LIBRARY "\n"                       \
      ".popsection\n"                                  \
      ".pushsection .rodata\n"                         \
      "vexilo_name_" #NAME ": .asciz \"" #NAME "\"\n" \
      ".popsection\n");

// 0 fontconfig
VEXILO_DEFERRED(0, FcConfigDestroy)
VEXILO_DEFERRED(0, FcConfigSubstitute)
VEXILO_DEFERRED(0, FcDefaultSubstitute)
VEXILO_DEFERRED(0, FcFontList)
VEXILO_DEFERRED(0, FcFontMatch)
VEXILO_DEFERRED(0, FcFontSetDestroy)
VEXILO_DEFERRED(0, FcInitLoadConfigAndFonts)
VEXILO_DEFERRED(0, FcObjectSetBuild)
VEXILO_DEFERRED(0, FcObjectSetDestroy)
VEXILO_DEFERRED(0, FcPatternAddBool)
VEXILO_DEFERRED(0, FcPatternAddInteger)
VEXILO_DEFERRED(0, FcPatternAddString)
VEXILO_DEFERRED(0, FcPatternCreate)
VEXILO_DEFERRED(0, FcPatternDestroy)
VEXILO_DEFERRED(0, FcPatternGetInteger)
VEXILO_DEFERRED(0, FcPatternGetString)
// 1 FreeType
VEXILO_DEFERRED(1, FT_Done_Face)
VEXILO_DEFERRED(1, FT_Done_FreeType)
VEXILO_DEFERRED(1, FT_Get_Sfnt_Table)
VEXILO_DEFERRED(1, FT_Init_FreeType)
VEXILO_DEFERRED(1, FT_New_Face)
// 2 HarfBuzz
VEXILO_DEFERRED(2, hb_buffer_add_utf16)
VEXILO_DEFERRED(2, hb_buffer_create)
VEXILO_DEFERRED(2, hb_buffer_destroy)
VEXILO_DEFERRED(2, hb_buffer_get_glyph_positions)
VEXILO_DEFERRED(2, hb_buffer_guess_segment_properties)
VEXILO_DEFERRED(2, hb_face_destroy)
VEXILO_DEFERRED(2, hb_font_create)
VEXILO_DEFERRED(2, hb_font_destroy)
VEXILO_DEFERRED(2, hb_font_set_scale)
VEXILO_DEFERRED(2, hb_ft_face_create_referenced)
VEXILO_DEFERRED(2, hb_shape)
// 3 Cairo
VEXILO_DEFERRED(3, cairo_clip)
VEXILO_DEFERRED(3, cairo_clip_extents)
VEXILO_DEFERRED(3, cairo_close_path)
VEXILO_DEFERRED(3, cairo_create)
VEXILO_DEFERRED(3, cairo_curve_to)
VEXILO_DEFERRED(3, cairo_destroy)
VEXILO_DEFERRED(3, cairo_fill)
VEXILO_DEFERRED(3, cairo_fill_preserve)
VEXILO_DEFERRED(3, cairo_font_face_destroy)
VEXILO_DEFERRED(3, cairo_font_options_create)
VEXILO_DEFERRED(3, cairo_font_options_destroy)
VEXILO_DEFERRED(3, cairo_font_options_set_antialias)
VEXILO_DEFERRED(3, cairo_font_options_set_hint_metrics)
VEXILO_DEFERRED(3, cairo_ft_font_face_create_for_pattern)
VEXILO_DEFERRED(3, cairo_get_matrix)
VEXILO_DEFERRED(3, cairo_get_source)
VEXILO_DEFERRED(3, cairo_get_target)
VEXILO_DEFERRED(3, cairo_image_surface_create)
VEXILO_DEFERRED(3, cairo_image_surface_get_data)
VEXILO_DEFERRED(3, cairo_image_surface_get_height)
VEXILO_DEFERRED(3, cairo_image_surface_get_stride)
VEXILO_DEFERRED(3, cairo_image_surface_get_width)
VEXILO_DEFERRED(3, cairo_line_to)
VEXILO_DEFERRED(3, cairo_matrix_init)
VEXILO_DEFERRED(3, cairo_matrix_init_scale)
VEXILO_DEFERRED(3, cairo_matrix_invert)
VEXILO_DEFERRED(3, cairo_matrix_multiply)
VEXILO_DEFERRED(3, cairo_mesh_pattern_begin_patch)
VEXILO_DEFERRED(3, cairo_mesh_pattern_end_patch)
VEXILO_DEFERRED(3, cairo_mesh_pattern_line_to)
VEXILO_DEFERRED(3, cairo_mesh_pattern_move_to)
VEXILO_DEFERRED(3, cairo_mesh_pattern_set_corner_color_rgba)
VEXILO_DEFERRED(3, cairo_move_to)
VEXILO_DEFERRED(3, cairo_new_path)
VEXILO_DEFERRED(3, cairo_paint)
VEXILO_DEFERRED(3, cairo_pattern_add_color_stop_rgba)
VEXILO_DEFERRED(3, cairo_pattern_create_for_surface)
VEXILO_DEFERRED(3, cairo_pattern_create_linear)
VEXILO_DEFERRED(3, cairo_pattern_create_mesh)
VEXILO_DEFERRED(3, cairo_pattern_create_rgba)
VEXILO_DEFERRED(3, cairo_pattern_destroy)
VEXILO_DEFERRED(3, cairo_pattern_set_extend)
VEXILO_DEFERRED(3, cairo_pattern_set_filter)
VEXILO_DEFERRED(3, cairo_pattern_set_matrix)
VEXILO_DEFERRED(3, cairo_pattern_status)
VEXILO_DEFERRED(3, cairo_pdf_surface_create_for_stream)
VEXILO_DEFERRED(3, cairo_pdf_surface_set_metadata)
VEXILO_DEFERRED(3, cairo_pdf_surface_set_size)
VEXILO_DEFERRED(3, cairo_rectangle)
VEXILO_DEFERRED(3, cairo_reference)
VEXILO_DEFERRED(3, cairo_reset_clip)
VEXILO_DEFERRED(3, cairo_restore)
VEXILO_DEFERRED(3, cairo_rotate)
VEXILO_DEFERRED(3, cairo_save)
VEXILO_DEFERRED(3, cairo_scale)
VEXILO_DEFERRED(3, cairo_set_antialias)
VEXILO_DEFERRED(3, cairo_set_dash)
VEXILO_DEFERRED(3, cairo_set_fill_rule)
VEXILO_DEFERRED(3, cairo_set_font_face)
VEXILO_DEFERRED(3, cairo_set_font_options)
VEXILO_DEFERRED(3, cairo_set_font_size)
VEXILO_DEFERRED(3, cairo_set_line_width)
VEXILO_DEFERRED(3, cairo_set_matrix)
VEXILO_DEFERRED(3, cairo_set_operator)
VEXILO_DEFERRED(3, cairo_set_source)
VEXILO_DEFERRED(3, cairo_set_source_rgb)
VEXILO_DEFERRED(3, cairo_set_source_rgba)
VEXILO_DEFERRED(3, cairo_set_source_surface)
VEXILO_DEFERRED(3, cairo_show_page)
VEXILO_DEFERRED(3, cairo_show_text)
VEXILO_DEFERRED(3, cairo_status)
VEXILO_DEFERRED(3, cairo_status_to_string)
VEXILO_DEFERRED(3, cairo_stroke)
VEXILO_DEFERRED(3, cairo_stroke_preserve)
VEXILO_DEFERRED(3, cairo_surface_destroy)
VEXILO_DEFERRED(3, cairo_surface_finish)
VEXILO_DEFERRED(3, cairo_surface_flush)
VEXILO_DEFERRED(3, cairo_surface_mark_dirty)
VEXILO_DEFERRED(3, cairo_surface_status)
VEXILO_DEFERRED(3, cairo_text_path)
VEXILO_DEFERRED(3, cairo_translate)
// 4 libpng
VEXILO_DEFERRED(4, png_image_begin_read_from_memory)
VEXILO_DEFERRED(4, png_image_finish_read)
VEXILO_DEFERRED(4, png_image_free)
VEXILO_DEFERRED(4, png_image_write_to_memory)
// 5 libjpeg
VEXILO_DEFERRED(5, jpeg_CreateCompress)
VEXILO_DEFERRED(5, jpeg_CreateDecompress)
VEXILO_DEFERRED(5, jpeg_destroy_compress)
VEXILO_DEFERRED(5, jpeg_destroy_decompress)
VEXILO_DEFERRED(5, jpeg_finish_compress)
VEXILO_DEFERRED(5, jpeg_finish_decompress)
VEXILO_DEFERRED(5, jpeg_mem_dest)
VEXILO_DEFERRED(5, jpeg_mem_src)
VEXILO_DEFERRED(5, jpeg_read_header)
VEXILO_DEFERRED(5, jpeg_read_scanlines)
VEXILO_DEFERRED(5, jpeg_set_defaults)
VEXILO_DEFERRED(5, jpeg_set_quality)
VEXILO_DEFERRED(5, jpeg_start_compress)
VEXILO_DEFERRED(5, jpeg_start_decompress)
VEXILO_DEFERRED(5, jpeg_std_error)
VEXILO_DEFERRED(5, jpeg_write_scanlines)
// 6 libtiff
VEXILO_DEFERRED(6, TIFFClientOpenExt)
VEXILO_DEFERRED(6, TIFFClose)
VEXILO_DEFERRED(6, TIFFDefaultStripSize)
VEXILO_DEFERRED(6, TIFFGetField)
VEXILO_DEFERRED(6, TIFFGetFieldDefaulted)
VEXILO_DEFERRED(6, TIFFOpenOptionsAlloc)
VEXILO_DEFERRED(6, TIFFOpenOptionsFree)
VEXILO_DEFERRED(6, TIFFOpenOptionsSetErrorHandlerExtR)
VEXILO_DEFERRED(6, TIFFOpenOptionsSetMaxSingleMemAlloc)
VEXILO_DEFERRED(6, TIFFOpenOptionsSetWarningHandlerExtR)
VEXILO_DEFERRED(6, TIFFRGBAImageOK)
VEXILO_DEFERRED(6, TIFFReadRGBAImageOriented)
VEXILO_DEFERRED(6, TIFFSetField)
VEXILO_DEFERRED(6, TIFFWriteDirectory)
VEXILO_DEFERRED(6, TIFFWriteScanline)
// 7 giflib
VEXILO_DEFERRED(7, DGifCloseFile)
VEXILO_DEFERRED(7, DGifGetExtension)
VEXILO_DEFERRED(7, DGifGetExtensionNext)
VEXILO_DEFERRED(7, DGifGetImageDesc)
VEXILO_DEFERRED(7, DGifGetLine)
VEXILO_DEFERRED(7, DGifGetRecordType)
VEXILO_DEFERRED(7, DGifOpen)
VEXILO_DEFERRED(7, EGifCloseFile)
VEXILO_DEFERRED(7, EGifOpen)
VEXILO_DEFERRED(7, EGifPutExtension)
VEXILO_DEFERRED(7, EGifPutImageDesc)
VEXILO_DEFERRED(7, EGifPutLine)
VEXILO_DEFERRED(7, EGifPutScreenDesc)
VEXILO_DEFERRED(7, EGifSetGifVersion)
VEXILO_DEFERRED(7, GifFreeMapObject)
VEXILO_DEFERRED(7, GifMakeMapObject)

#endif
