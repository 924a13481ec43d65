"""The examples run headless as a user runs them: the script with python3, the notebook
with nbconvert (a Jupyter kernel), each in a scratch folder; both write their three
figures, and the pictures hold what they show (a raster's dots, a curve)."""
import base64
import io
import json
import os
import shutil
import subprocess
import sys

import matplotlib.image

EXAMPLES = os.path.join(os.path.dirname(__file__), "..", "..", "..", "examples", "python")


def dark_pixels(png):
    image = matplotlib.image.imread(png)
    return int((image[..., :3].mean(axis=2) < 0.5).sum()), image.shape[:2]


def check_figures(folder):
    for name, size in (("raster", (750, 1200)), ("psth", (600, 1200)), ("tuning", (600, 900))):
        dark, shape = dark_pixels(os.path.join(folder, name + ".png"))
        assert shape == size, (name, shape)
        assert dark > (5000 if name == "raster" else 500), (name, dark)


def env(**more):
    # The module as this process imports it, from any working folder; the notebook's
    # kernel picks its own (inline) backend.
    path = os.pathsep.join(os.path.abspath(p) for p in os.environ.get("PYTHONPATH", "").split(
        os.pathsep) if p)
    e = {k: v for k, v in os.environ.items() if k != "MPLBACKEND"}
    return dict(e, PYTHONPATH=path, **more)


def test_the_script_writes_its_figures(tmp_path):
    subprocess.run([sys.executable, os.path.join(EXAMPLES, "seeds.py"), "6"], cwd=tmp_path,
                   env=env(MPLBACKEND="Agg"), check=True, capture_output=True)
    check_figures(tmp_path)


def test_the_notebook_runs_and_shows_its_figures(tmp_path):
    notebook = tmp_path / "seeds.ipynb"
    shutil.copy(os.path.join(EXAMPLES, "seeds.ipynb"), notebook)
    subprocess.run([sys.executable, "-m", "nbconvert", "--to", "notebook", "--execute",
                    "--output", "executed", str(notebook)], cwd=tmp_path, env=env(),
                   check=True, capture_output=True)
    check_figures(tmp_path)
    with open(tmp_path / "executed.ipynb") as f:
        cells = json.load(f)["cells"]
    shown = [o["data"]["image/png"] for c in cells if c["cell_type"] == "code"
             for o in c["outputs"] if "image/png" in o.get("data", {})]
    assert len(shown) == 3  # the raster, the PSTH, the tuning curve, inline
    picture = base64.b64decode(shown[0])
    raster = matplotlib.image.imread(io.BytesIO(picture))
    assert (raster[..., :3].mean(axis=2) < 0.5).sum() > 1000
    artifacts = os.environ.get("PIRIFORM_ARTIFACTS")
    if artifacts:  # the raster as the notebook shows it, to look at
        os.makedirs(artifacts, exist_ok=True)
        with open(os.path.join(artifacts, "notebook-raster.png"), "wb") as f:
            f.write(picture)
