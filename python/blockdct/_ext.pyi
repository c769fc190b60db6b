from typing import Optional, Sequence, Tuple

import numpy as np
import numpy.typing as npt

NOT_REAL_NUMERIC: str
DCT_SHAPE: str
IDCT_SHAPE: str
BAD_IMAGE: str
BAD_SHAPE: str
BAD_STACK: str
TABLE_NOT_REAL_NUMERIC: str
TABLE_SHAPE: str
TABLES_SHAPE: str
TABLE_VALUES: str
TABLE_COUNT: str
BAD_OUTPUT: str
NOT_UINT8: str
SUBSAMPLING: str
SUBSAMPLING_CHANNELS: str
SUBSAMPLED_PLANES: str
PLANE_STACK: str
PLANES_NEED_SUBSAMPLING: str
COEFFICIENTS_INT16: str

def fdct(a: npt.NDArray[np.generic], out: npt.NDArray[np.float64], workers: Optional[int] = ...) -> None: ...
def idct(
    c: npt.NDArray[np.generic], q: npt.NDArray[np.generic], out: npt.NDArray[np.float64], workers: Optional[int] = ...
) -> None: ...
def encode(
    img: npt.NDArray[np.generic], q: npt.NDArray[np.generic], workers: Optional[int] = ...
) -> npt.NDArray[np.int16]: ...
def decode(
    c: npt.NDArray[np.generic], q: npt.NDArray[np.generic], shape: object, workers: Optional[int] = ...
) -> npt.NDArray[np.uint8]: ...
def encode_planes(
    img: npt.NDArray[np.generic], q: npt.NDArray[np.generic], subsampling: str, workers: Optional[int] = ...
) -> Tuple[npt.NDArray[np.int16], npt.NDArray[np.int16], npt.NDArray[np.int16]]: ...
def decode_planes(
    planes: Sequence[npt.NDArray[np.int16]],
    q: npt.NDArray[np.generic],
    shape: Sequence[int],
    subsampling: str,
    workers: Optional[int] = ...,
) -> npt.NDArray[np.uint8]: ...
def recompress(
    c: npt.NDArray[np.int16],
    q1: npt.NDArray[np.generic],
    q2: npt.NDArray[np.generic],
    shape: Sequence[int],
    workers: Optional[int] = ...,
) -> npt.NDArray[np.int16]: ...
def recompress_planes(
    planes: Sequence[npt.NDArray[np.int16]],
    q1: npt.NDArray[np.generic],
    q2: npt.NDArray[np.generic],
    shape: Sequence[int],
    subsampling: str,
    workers: Optional[int] = ...,
) -> Tuple[npt.NDArray[np.int16], npt.NDArray[np.int16], npt.NDArray[np.int16]]: ...
