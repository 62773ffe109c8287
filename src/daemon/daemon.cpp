#include "daemon/daemon.h"

#include "base/process_setup.h"
#include "base/spawn.h"
#include "config/load_config.h"
#include "profile/profile_script.h"

namespace quillon {

Result<Daemon> run_startup(const DevicePaths& paths) {
  Daemon daemon;
  daemon.paths = paths;
  daemon.publication = publication_paths(paths.publication_dir);
  daemon.probes = DeviceProbes(paths.dumpsys, paths.battery_status);

  auto power = read_power_config(paths.power_config);
  if (!power) return std::unexpected(std::move(power.error()));
  daemon.power = std::move(*power);

  auto watch = open_config_watch(paths.config);
  if (!watch) return std::unexpected(std::move(watch.error().error));
  daemon.watch = std::move(*watch);

  auto config = load_config(paths.config);
  if (!config) return std::unexpected(std::move(config.error()));
  daemon.config = std::move(*config);
  return_free_heap();

  create_publication_dir(daemon.publication);
  if (auto published = publish_top_app(daemon.publication, daemon.state.app); !published) {
    return std::unexpected(std::move(published.error()));
  }

  if (auto started = run_profile_script(daemon.state.app.pid, daemon.state.app.pkg, Mode::init, daemon.power,
                                        paths.shell);
      !started) {
    return std::unexpected(std::move(started.error()));
  }
  return daemon;
}

Result<> run_tick(Daemon& daemon) {
  // No saved edit may be lost between these two steps. An edit that lands
  // after step 1's read (while a reload parses, say) raises its events on
  // the instance that step 2 releases, and a file that step 2 found missing
  // came back unwatched. Step 2 notices both, the first by one more
  // non-blocking read of the old instance, and leaves the change pending:
  // the next tick's step 1 then reloads as if it had read an event.
  if (config_changed(daemon.watch)) {
    if (auto reloaded = reload_config(daemon.config, daemon.paths.config); !reloaded) return reloaded;
    return_free_heap();
  }
  if (auto renewed = renew_config_watch(daemon.watch, daemon.paths.config); !renewed) return renewed;

  const ObservedApp observed = daemon.probes.top_app();
  auto screen_on = daemon.probes.screen_on();
  if (!screen_on) return std::unexpected(std::move(screen_on.error()));

  // The files trail the foreground app by one tick: what is published is
  // what the last tick tracked.
  if (auto published = publish_top_app(daemon.publication, daemon.state.app); !published) return published;

  auto mode = decide_mode(observed.pkg, *screen_on, daemon.config, daemon.power.features,
                          [&] { return daemon.probes.charging(); });
  if (!mode) return std::unexpected(std::move(mode.error()));
  if (auto applied = apply_decision(daemon.state, observed, *mode, daemon.power, daemon.paths.shell);
      !applied) {
    return applied;
  }

  // Scripts are never waited for, but finished ones must not pile up as
  // zombies over weeks of running.
  reap_finished_children();
  return {};
}

}  // namespace quillon
