#pragma once
// The engine's ownership convention: the creating object owns through std::unique_ptr; a variable
// is cleared before its object is freed, so a second disposal is harmless.

#include <memory>
#include <utility>

namespace Vexilo {

// Takes the object out of the variable, clears the variable, then frees the object (none allowed).
template <class T>
void FreeAndNilObject(std::unique_ptr<T>& object) {
  std::unique_ptr<T> taken = std::move(object);
  taken.reset();
}

// Frees an object (none allowed).
template <class T>
void FreeObject(std::unique_ptr<T> object) {
  object.reset();
}

// Frees the target's object, moves the source's into the target and clears the source.
template <class T>
void MoveOwnership(std::unique_ptr<T>& target, std::unique_ptr<T>& source) {
  if (&target == &source) return;
  FreeAndNilObject(target);
  target = std::move(source);
}

// None equals only none; otherwise the first object's own Equals with the second.
template <class T>
bool ObjectsEqual(const T* a, const T* b) {
  if (a == nullptr || b == nullptr) return a == b;
  return a->Equals(*b);
}

// The same for shared references, through the objects behind them.
template <class T>
bool InterfacesEqual(const std::shared_ptr<T>& a, const std::shared_ptr<T>& b) {
  return ObjectsEqual<T>(a.get(), b.get());
}

}  // namespace Vexilo
