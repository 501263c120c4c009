// Files of the session: its cache folder's addresses, downloads and the upload slots.
#include "platform/web/session.h"

#include <stdexcept>

#include "platform/web/files.h"
#include "platform/web/session_ops.h"

namespace orv::web {

std::string Session::CacheFileUrl(const std::string& name) const { return cache_url_ + UrlEncode(name); }

// Hands out a copy made under the lock, so the caller can go on using it after the slot is closed
// or replaced. An unknown control gives nullopt.
std::optional<UploadSlot> Session::FindUploadSlot(const std::string& control_id) const {
  std::lock_guard lk(mutex_);
  auto it = upload_slots_.find(control_id);
  if (it == upload_slots_.end()) return std::nullopt;
  return it->second;
}

void Session::SendFile(const std::filesystem::path& file, const std::string& remote_name) {
  auto remote = BareName(remote_name.empty() ? file.filename().string() : remote_name);
  // The name is checked first, so a refused one throws before anything is copied into the cache
  // folder.
  if (!remote) throw std::invalid_argument("Nome de arquivo inválido para envio: " + remote_name);
  std::error_code ec;
  // Both paths are made canonical, so links and ".." do not make one folder look like two.
  auto cache = std::filesystem::weakly_canonical(cache_dir_, ec);
  auto parent = std::filesystem::weakly_canonical(file, ec).parent_path();
  std::string stored = file.filename().string();
  if (parent != cache.parent_path() && parent != cache) {
    // A copied file is stored under its remote name and replaces any file already there with that
    // name.
    stored = *remote;
    std::filesystem::copy_file(file, cache_dir_ / stored, std::filesystem::copy_options::overwrite_existing);
  }
  if (!std::filesystem::exists(cache_dir_ / stored)) {
    throw std::runtime_error("Arquivo não encontrado: " + file.string());
  }
  // The address carries two names: the stored one finds the file and "dl" gives the one to
  // download it as. "r1.pdf" already in the cache and sent as "Conta.pdf" ends in
  // "r1.pdf?dl=Conta.pdf".
  QueueOp(SimpleOp("download", {{"url", CacheFileUrl(stored) + "?dl=" + UrlEncode(*remote)}, {"name", *remote}}));
}

void Session::OpenUploadSlot(const std::string& control_id, UploadSlot slot) {
  std::lock_guard lk(mutex_);
  upload_slots_[control_id] = std::move(slot);
}

void Session::CloseUploadSlot(const std::string& control_id) {
  std::lock_guard lk(mutex_);
  upload_slots_.erase(control_id);
}

}  // namespace orv::web
